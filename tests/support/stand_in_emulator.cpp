// A stand-in for an emulator, started by `zelvano-teams play` in the tests: it says on its standard
// output what it was started as and on, and how it was ended, and on its standard error that it
// can write there; then it waits, as an emulator's window does, until it is asked to end or its
// user closes it.
//   stand_in_emulator [ARGUMENT...] ROM
// Its standard output, one line for each thing that happens:
//   stand-in PID started as NAME: ARG|ARG|...|ROM; records HEX   (HEX: the 100 bytes of the team
//                                                                 records as ROM holds them now)
//   stand-in PID ended by SIGTERM | ended by WM_CLOSE | closed by its user
//   stand-in PID ignored SIGTERM | ignored WM_CLOSE | got SIGINT | got Ctrl-C
// What it does is set by its environment, which it gets through play's:
//   STAND_IN_EXIT=N       exits with status N as soon as it has started
//   STAND_IN_SIGNAL=N     (POSIX) ends by signal N as soon as it has started
//   STAND_IN_STUBBORN=1   ignores the request to end (SIGTERM, WM_CLOSE)
// On POSIX, SIGUSR1 is its user closing it; on Windows, the test closes its window as a user would.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Where the five records lie in a ROM with its iNES header, and their size.
constexpr std::streamoff kRecords = 0x1AC85;
constexpr std::size_t kRecordsSize = 100;

long Pid() {
#ifdef _WIN32
  return static_cast<long>(::GetCurrentProcessId());
#else
  return static_cast<long>(::getpid());
#endif
}

// One whole line in one write, so that lines of the stand-in and of play never interleave.
void Say(const std::string& text, bool error = false) {
  const std::string line = "stand-in " + std::to_string(Pid()) + " " + text + "\n";
#ifdef _WIN32
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), line.data(),
              static_cast<DWORD>(line.size()), &written, nullptr);
#else
  const ssize_t ignored = ::write(error ? 2 : 1, line.data(), line.size());
  (void)ignored;
#endif
}

std::string Records(const std::string& rom) {
  std::ifstream file(rom, std::ios::binary);
  file.seekg(kRecords);
  std::vector<char> bytes(kRecordsSize);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return "unreadable";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    hex += kDigits[static_cast<unsigned char>(byte) >> 4];
    hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
  }
  return hex;
}

bool Stubborn() {
  const char* value = std::getenv("STAND_IN_STUBBORN");
  return value && *value;
}

#ifdef _WIN32
LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_CLOSE) {
    if (Stubborn()) {
      Say("ignored WM_CLOSE");
      return 0;
    }
    Say("ended by WM_CLOSE");
    std::exit(0);
  }
  return ::DefWindowProcW(window, message, w, l);
}

BOOL WINAPI OnConsoleControl(DWORD control) {
  if (control == CTRL_C_EVENT || control == CTRL_BREAK_EVENT) {
    Say("got Ctrl-C");
    return TRUE;
  }
  return FALSE;
}

// Its window, up before it says it started, so that whoever closes it finds it.
void Prepare() {
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  WNDCLASSW kind{};
  kind.lpfnWndProc = OnMessage;
  kind.hInstance = ::GetModuleHandleW(nullptr);
  kind.lpszClassName = L"ZelvanoStandInEmulator";
  ::RegisterClassW(&kind);
  const HWND window = ::CreateWindowExW(0, kind.lpszClassName, L"stand-in emulator", WS_OVERLAPPEDWINDOW, 0, 0, 256,
                                        240, nullptr, nullptr, kind.hInstance, nullptr);
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
}

int Wait() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
#else
sigset_t waited;

// The signals it waits for are held from before it says it started, so none is missed.
void Prepare() {
  sigemptyset(&waited);
  for (const int signal : {SIGTERM, SIGUSR1, SIGINT, SIGHUP}) sigaddset(&waited, signal);
  sigprocmask(SIG_BLOCK, &waited, nullptr);
}

int Wait() {
  for (;;) {
    int signal = 0;
    if (sigwait(&waited, &signal) != 0) return 3;
    if (signal == SIGTERM) {
      if (Stubborn()) {
        Say("ignored SIGTERM");
        continue;
      }
      Say("ended by SIGTERM");
      return 0;
    }
    if (signal == SIGUSR1) {
      Say("closed by its user");
      return 0;
    }
    Say(signal == SIGINT ? "got SIGINT" : "got SIGHUP");
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stand_in_emulator [ARGUMENT...] ROM\n");
    return 2;
  }
  std::string name = argv[0];
  if (const auto slash = name.find_last_of("\\/"); slash != std::string::npos) name = name.substr(slash + 1);
  Prepare();
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? "|" : "") + std::string(argv[i]);
  Say("started as " + name + ": " + arguments + "; records " + Records(argv[argc - 1]));
  Say("writes to standard error", true);
  if (const char* status = std::getenv("STAND_IN_EXIT")) return std::atoi(status);
#ifndef _WIN32
  if (const char* signal = std::getenv("STAND_IN_SIGNAL")) {
    ::signal(std::atoi(signal), SIG_DFL);
    ::raise(std::atoi(signal));
  }
#endif
  return Wait();
}
