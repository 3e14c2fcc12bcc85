// zelvano-teams.exe prints UTF-8 to the console it was started from, and gives that console
// back with the output code page it found, as a command prompt's other programs expect.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace zelvano::testing {
namespace {

using ConsoleCodePage = TeamsProgram;

TEST_F(ConsoleCodePage, IsPutBackAsTheProgramFoundIt) {
  // Wine's conhost shows a new console as a window (it is headless only when Wine starts a
  // program from a terminal), and without an X server it ends at once.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (a new console under Wine is a window)";
  // A console of the test's own, as a command prompt's: the program started from it shares it.
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  struct Detached {
    ~Detached() { ::FreeConsole(); }
  } detached;
  ASSERT_TRUE(::SetConsoleOutputCP(850));
  const std::vector<std::vector<std::string>> runs = {
      {"--version"}, {"show", "game.nes"}, {"show", "absent.nes"}, {"--colour"}};
  for (const std::vector<std::string>& arguments : runs) {
    const ProgramRun run = Run(arguments);
    EXPECT_NE(run.status, -1) << run.err;
    EXPECT_EQ(::GetConsoleOutputCP(), 850u) << "after " << arguments.front() << " (exit status " << run.status << ")";
  }
}

}  // namespace
}  // namespace zelvano::testing
