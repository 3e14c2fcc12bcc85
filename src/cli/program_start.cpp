#include "cli/program_start.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>
#endif

#include "cli/teams_command.h"

namespace zelvano::cli {

#ifdef _WIN32
namespace {

// The console's output code page as the program found it, put back when the program ends, or
// when Ctrl+C, Ctrl+Break or closing the console ends it: the program prints UTF-8, and the
// command prompt it was started from goes on in its own code page.
class ConsoleOutputCodePage {
public:
  ConsoleOutputCodePage() {
    found_ = ::GetConsoleOutputCP();  // 0 without a console
    if (found_ == 0 || found_ == CP_UTF8) return;
    ::SetConsoleCtrlHandler(&PutBackOnSignal, TRUE);
    ::SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleOutputCodePage() {
    if (found_ == 0 || found_ == CP_UTF8) return;
    // What is still buffered was written as UTF-8.
    std::fflush(stdout);
    std::fflush(stderr);
    ::SetConsoleOutputCP(found_);
    ::SetConsoleCtrlHandler(&PutBackOnSignal, FALSE);
  }
  ConsoleOutputCodePage(const ConsoleOutputCodePage&) = delete;
  ConsoleOutputCodePage& operator=(const ConsoleOutputCodePage&) = delete;

private:
  // Runs on a thread of its own; the default handler then ends the program as it would.
  static BOOL WINAPI PutBackOnSignal(DWORD) {
    ::SetConsoleOutputCP(found_);
    return FALSE;
  }

  static inline UINT found_ = 0;
};

}  // namespace

// Inside the program every path is UTF-8.
int StartTeamsProgram(int argc, wchar_t** argv, Host& host) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), size, nullptr, nullptr);
    arguments.push_back(std::move(utf8));
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  const ConsoleOutputCodePage utf8Console;
  // The same bytes as on every other system: exports and messages end lines with LF alone, and
  // an import from standard input reads its bytes as they are.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return RunTeamsCommand(argc, pointers.data(), host);
}
#else
int StartTeamsProgram(int argc, char** argv, Host& host) { return RunTeamsCommand(argc, argv, host); }
#endif

}  // namespace zelvano::cli
