#include "host/memory_files.h"

#include <gtest/gtest.h>

#include "host/whole_file.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::TempFolder;

// A file served from memory is read as any file is, never written, and is who it was read from;
// every other name is the inner host's.
TEST(MemoryFiles, ServeReadOnlyFilesBesideTheInnerHostsOwn) {
  TempFolder folder;
  testing::WriteFile(folder / "game.zip", {1, 2, 3});
  MemoryFiles files(SystemHost());
  const Bytes rom = {'N', 'E', 'S', 0x1A, 7, 8, 9};
  files.Add("game.zip:Game.nes", rom, SystemHost().IdentityOf(folder / "game.zip"));
  EXPECT_EQ(ReadWholeFile("game.zip:Game.nes", files), rom);
  EXPECT_EQ(ReadFileStart("game.zip:Game.nes", 4, files), Bytes(rom.begin(), rom.begin() + 4));
  EXPECT_EQ(files.KindOf("game.zip:Game.nes"), host::Kind::Regular);
  EXPECT_EQ(files.IdentityOf("game.zip:Game.nes"), SystemHost().IdentityOf(folder / "game.zip"));
  EXPECT_THROW(RefuseOutputSameAsInput(folder / "game.zip", {"game.zip:Game.nes"}, files), OutputError);
  try {
    files.Open("game.zip:Game.nes", host::Access::ReadWrite);
    FAIL() << "opened to write";
  } catch (const RomIoError& error) {
    EXPECT_EQ(error.kind(), RomIoErrorKind::AccessDenied);
    EXPECT_EQ(error.path(), "game.zip:Game.nes");
  }
  EXPECT_THROW(WriteWholeFile("game.zip:Game.nes", rom, true, files), RomIoError);
  EXPECT_EQ(ReadWholeFile(folder / "game.zip", files), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadWholeFile("game.zip:Game.nes", files), rom);
}

}  // namespace
}  // namespace zelvano
