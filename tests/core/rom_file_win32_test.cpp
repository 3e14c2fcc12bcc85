// What Windows shows in its own way: read-only attributes, sharing, handles and wide names.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/host_file.h"
#include "rom_access_fixture.h"
#include "core/team_table_file.h"
#include "support/wide_text.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::kTableEnd;
using testing::Pattern;
using testing::ReadFile;
using testing::RomAccess;
using testing::Wide;
using testing::WriteFile;

TEST_F(RomAccess, ReadOnlyAttributeReadsButRefusesTheWrite) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(romPath_, before);
  ASSERT_TRUE(::SetFileAttributesW(Wide(romPath_).c_str(), FILE_ATTRIBUTE_READONLY));
  // Wine keeps the attribute as Unix permissions, which do not bind root: then nothing is denied.
  const HANDLE probe = ::CreateFileW(Wide(romPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The attribute alone does not tell whether writing is denied, so a real open decides.
  // GTEST_SKIP returns at once, which is why the handle is closed and the attribute cleared before
  // it.
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    ::SetFileAttributesW(Wide(romPath_).c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this host lets the read-only file be written (Wine run as root)";
  }
  EXPECT_EQ(ReadOutcome(0), "ok");
  EXPECT_EQ(WriteOutcome(0, 7), "File access denied");
  ::SetFileAttributesW(Wide(romPath_).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(romPath_), before);
}

TEST_F(RomAccess, AFileHeldWithoutSharingIsAccessDenied) {
  WriteFile(romPath_, Pattern(kTableEnd));
  // Share mode 0 makes other opens of the file fail while this handle lives, even those from the
  // same process.
  const HANDLE held =
      ::CreateFileW(Wide(romPath_).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadOutcome(0), "File access denied");
  EXPECT_EQ(WriteOutcome(0, 1), "File access denied");
  ::CloseHandle(held);
  // Reading works again once the handle is closed, so the refusals came from the hold alone.
  EXPECT_EQ(ReadOutcome(0), "ok");
}

TEST_F(RomAccess, FailuresLeaveNoHandleBehind) {
  // With 5 bytes of team 0's record present, the open succeeds in both calls below; the read then
  // fails at the end of the file and the write in its fill, each with a handle already open.
  WriteFile(romPath_, Pattern(0x1AC85 + 5));
  DWORD before = 0;
  ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &before));
  // One handle lost per round would leave the count 1000 higher.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_THROW(Rom().ReadTeam(0), RomIoError);
    EXPECT_THROW(Rom().WriteTeam(0, [](TeamRecordBytes&) { throw std::runtime_error("no"); }), std::runtime_error);
  }
  DWORD after = 0;
  ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &after));
  EXPECT_EQ(after, before);
}

// Whether it opens or not (the console's devices do not in a program without a console, and
// Wine has no printer behind PRN), a device is refused as one.
TEST_F(RomAccess, ADeviceIsNoRom) {
  // The last name adds an extension and lower case, so matching the plain upper-case names alone
  // is not enough.
  for (const char* device : {"NUL", "CON", "CONIN$", "CONOUT$", "PRN", "COM1", "aux.nes"}) {
    romPath_ = device;
    EXPECT_EQ(ReadOutcome(0), "File access denied") << device;
    EXPECT_EQ(WriteOutcome(0, 1), "File access denied") << device;
  }
}

TEST_F(RomAccess, ANameBeyondAsciiRoundTrips) {
  const std::string name = folder_ / "\xE3\x83\x81\xE3\x83\xBC\xE3\x83\xA0.nes";  // チーム.nes, UTF-8
  {
    // The wide name is used because Windows reads a narrow one in the ANSI code page by default,
    // not as UTF-8. The inner block closes the stream, so the bytes are in the file before
    // WriteOutcome opens it.
    std::ofstream out(std::filesystem::path(Wide(name)), std::ios::binary);
    const Bytes rom = Pattern(kTableEnd);
    out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
  }
  romPath_ = name;
  ASSERT_EQ(WriteOutcome(3, 0x42), "ok");
  ASSERT_EQ(ReadOutcome(3), "ok");
  EXPECT_EQ(Rom().ReadTeam(3)[0], 0x42);
  // Byte 19 is the last of the record; a new TeamTableFile finds it through the same UTF-8 name.
  EXPECT_EQ(TeamTableFile(name).ReadTable()[3][19], 0x42);
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(Wide(name))), kTableEnd);
}

TEST(RomAccessNotOnWindows, PosixOnlyCases) {
  GTEST_SKIP() << "dropping to another user, a full file system, descriptor limits, FIFOs and /dev/zero are "
                  "POSIX means; their Windows counterparts are the tests above, and Wine offers no small full disk";
}

}  // namespace
}  // namespace zelvano
