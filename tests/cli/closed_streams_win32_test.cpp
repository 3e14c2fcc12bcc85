// zelvano-teams.exe started by a parent that passes no standard output or error handle: the
// stream is the null device, so the program works as with one and prints into nothing.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/wide_text.h"

namespace zelvano::testing {
namespace {

// Runs the program in `folder` with standard input absent and standard output (`out`) or
// standard error missing; the other goes to a file. Returns the exit status.
int RunWithout(bool out, const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& folder) {
  std::string native = program;
  if (native.starts_with("/")) {
    native = "Z:" + native;
    for (char& c : native)
      if (c == '/') c = '\\';
  }
  std::string line = Quote(native);
  for (const std::string& argument : arguments) line += " " + Quote(argument);
  std::wstring commandLine = Wide(line);
  const HANDLE other = OutputFile(folder / ".run.other");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out ? nullptr : other;
  startup.hStdError = out ? other : nullptr;
  PROCESS_INFORMATION child{};
  int status = -1;
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.wstring().c_str(),
                       &startup, &child)) {
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(child.hProcess, &code)) status = static_cast<int>(code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
  }
  ::CloseHandle(other);
  return status;
}

using MissingStreams = TeamsProgram;

TEST_F(MissingStreams, TheProgramWorksAsWithThemAndTheRomGetsOnlyTheChange) {
  for (const bool out : {true, false}) {
    WriteFile(rom_, SampleRom());
    EXPECT_EQ(RunWithout(out, program_, {"set", "game.nes", "reihou", "2", "speed", "60"}, folder_.path()), 0)
        << (out ? "no standard output" : "no standard error");
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}}));
    EXPECT_EQ(RunWithout(out, program_, {"show", "game.nes"}, folder_.path()), 0);
    // A failure is still a failure, said into nothing when standard error is missing.
    EXPECT_EQ(RunWithout(out, program_, {"set", "game.nes", "reihou", "2", "speed", "300"}, folder_.path()), 1);
  }
}

}  // namespace
}  // namespace zelvano::testing
