// The real editor started with a standard stream closed: the stream is the null device, so no
// file the window opens (a font, the ROM, a portrait) takes its descriptor and gets Qt's notes.

#include <gtest/gtest.h>

#include <string>

#include "support/started_program.h"
#include "support/temp_folder.h"

namespace zelvano::testing {
namespace {

TEST(EditorClosedStreams, EachClosedStreamIsTheNullDeviceWhileTheWindowRuns) {
  TempFolder folder;
  WriteFile(folder / "game.nes", Pattern(0x1AC85 + 200));
  for (int closed = 0; closed <= 2; ++closed) {
    StartedProgram editor(ZELVANO_EDITOR_PROGRAM, {"game.nes"}, folder.path(), {closed},
                          {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(editor.started());
    // The dynamic loader lends the free descriptor to each library for a moment before main().
    const auto seen = editor.WaitForDescriptors(
        [&](const auto& open) { return open.count(closed) > 0 && open.at(closed) == "/dev/null"; });
    EXPECT_EQ(seen.count(closed) ? seen.at(closed) : "(closed)", "/dev/null") << "descriptor " << closed << " closed";
  }
}

}  // namespace
}  // namespace zelvano::testing
