// The real program's own arguments, run as a process: --help and --version need no window, and
// a wrong argument is a usage error scripts can tell apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/named_row.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace zelvano::testing {
namespace {

struct Arguments {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out;  // a part of standard output
  std::string err;  // the whole of standard error, less Qt's own notes
};

class EditorArguments : public ::testing::TestWithParam<Arguments> {};

// Windows ends printed lines with CR LF; the lines are what count.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Qt may note things of its own on standard error (a missing runtime folder, say); only our
// lines count.
std::string OurLines(const std::string& err) {
  std::string ours;
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    const std::string line = err.substr(at, end - at);
    if (line.starts_with("zelvano_editor")) ours += line + "\n";
    at = end + 1;
  }
  return ours;
}

TEST_P(EditorArguments, AnswerWithoutAWindow) {
  TempFolder folder;
  // No display at all, and Qt left to pick its usual platform, which aborts the program when it
  // finds none: every answer here has to come before Qt starts.
  const ProgramRun run = RunProgram(ZELVANO_EDITOR_PROGRAM, GetParam().arguments, folder.path(),
                                    {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(WithoutCarriageReturns(run.out).find(GetParam().out), std::string::npos) << run.out;
  EXPECT_EQ(OurLines(WithoutCarriageReturns(run.err)), GetParam().err);
}

using testing::PrintTo;
const std::string kUsage = "; usage: zelvano_editor [ROM] (--help for more)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorArguments,
    ::testing::Values(
        Arguments{"Version", {"--version"}, 0, "zelvano_editor 1.0\n", ""},
        Arguments{"Help", {"--help"}, 0, "Usage: zelvano_editor [ROM]\n", ""},
        Arguments{"HelpAfterQtsOwnOption", {"-platform", "offscreen", "-h"}, 0, "  ROM  ", ""},
        Arguments{"UnknownOption", {"--colour"}, 2, "", "zelvano_editor: unknown option '--colour'" + kUsage},
        Arguments{
            "TwoRoms", {"a.nes", "b.nes"}, 2, "", "zelvano_editor: one ROM at a time ('b.nes' is a second)" + kUsage},
        Arguments{"ShortUnknownOption", {"-v"}, 2, "", "zelvano_editor: unknown option '-v'" + kUsage},
        Arguments{"UnknownAfterQtsOptions",
                  {"-style", "fusion", "--platform=xcb", "-reverse", "--bogus"},
                  2,
                  "",
                  "zelvano_editor: unknown option '--bogus'" + kUsage},
        // A Qt option's value is not a ROM, so the second ROM is the last name.
        Arguments{"TwoRomsAmongQtsOptions",
                  {"-platform", "xcb", "a.nes", "-stylesheet", "s.qss", "b.nes"},
                  2,
                  "",
                  "zelvano_editor: one ROM at a time ('b.nes' is a second)" + kUsage}),
    [](const auto& info) { return std::string(info.param.name); });

// The help says what holds where it runs: the Windows build has Windows' own platform alone
// (-platform offscreen would stop it with Qt's box), no manual pages and no installed demo ROM,
// which lies beside the program there.
TEST(EditorHelp, SaysWhatHoldsOnThisSystem) {
  TempFolder folder;
  const ProgramRun run = RunProgram(ZELVANO_EDITOR_PROGRAM, {"--help"}, folder.path(), {});
  ASSERT_EQ(run.status, 0);
  const std::string help = WithoutCarriageReturns(run.out);
#ifdef _WIN32
  for (const char* elsewhere : {"offscreen", "zelvano-teams(1)", "/usr/", "cp "})
    EXPECT_EQ(help.find(elsewhere), std::string::npos) << elsewhere << " in\n" << help;
  EXPECT_NE(help.find("  copy demo.nes game.nes\n  zelvano_editor game.nes\n"), std::string::npos) << help;
  EXPECT_NE(help.find("zelvano-teams --help"), std::string::npos) << help;
#else
  EXPECT_NE(help.find("-platform offscreen"), std::string::npos) << help;
  EXPECT_NE(help.find("zelvano-teams(1)"), std::string::npos) << help;
#endif
}

}  // namespace
}  // namespace zelvano::testing
