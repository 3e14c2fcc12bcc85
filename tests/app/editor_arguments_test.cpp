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

}  // namespace
}  // namespace zelvano::testing
