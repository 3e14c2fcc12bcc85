#pragma once

// A program the test starts and talks to while it runs, on POSIX and on Windows: its standard
// output and error read as they come (each by a thread of its own, so neither pipe fills), what
// the test waits for waited on as an event with a generous limit rather than slept for, an
// interrupt sent as a user's Ctrl-C sends it, and its exit status.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "support/run_program.h"
#include "support/wide_text.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace zelvano::testing {

// Long enough for a loaded machine, and for Wine starting a program on one.
inline constexpr std::chrono::seconds kEventLimit(60);

// Variables for a child: each replaces the one of that name, and an empty value removes it.
using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

class RunningProgram {
public:
  // Starts `program` with `arguments` in `folder`, its standard input the null device. On POSIX it
  // leads a process group of its own, as a shell's job does, so that an interrupt reaches what a
  // terminal's Ctrl-C would reach.
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const ChildEnvironment& environment = {}) {
#ifdef _WIN32
    Start(program, arguments, folder, environment);
#else
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<std::string> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : line) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Made before the fork: the test's other threads may hold the allocator's lock at that moment.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text(*entry);
      bool replaced = false;
      for (const auto& [name, value] : environment) replaced = replaced || text.starts_with(name + "=");
      if (!replaced) variables.push_back(text);
    }
    for (const auto& [name, value] : environment)
      if (!value.empty()) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string place = folder.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
      if (::chdir(place.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid_ > 0) ::setpgid(pid_, pid_);
    ::close(out[1]);
    ::close(err[1]);
    readers_.emplace_back([this, fd = out[0]] { Drain(fd, out_); });
    readers_.emplace_back([this, fd = err[0]] { Drain(fd, err_); });
    if (pid_ > 0)
      readers_.emplace_back([this] {
        int raw = 0;
        while (::waitpid(static_cast<pid_t>(pid_), &raw, 0) < 0 && errno == EINTR) {}
        Ended(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
      });
#endif
  }

  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Ends it if it still runs. Its output is read to the end: whatever it started that holds its
  // output must be ended first.
  ~RunningProgram() {
    Kill();
    for (std::thread& reader : readers_) reader.join();
#ifdef _WIN32
    if (process_) ::CloseHandle(process_);
#endif
  }

  bool started() const { return pid_ > 0; }
  long pid() const { return pid_; }

  // Waits up to `limit` until `ready` holds of its standard output and error; true when it does.
  bool WaitUntil(const std::function<bool(const std::string& out, const std::string& err)>& ready,
                 std::chrono::milliseconds limit = kEventLimit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return ready(out_, err_); });
  }

  // Waits until standard output holds `text` `count` times.
  bool WaitForOutput(const std::string& text, std::size_t count = 1) {
    return WaitUntil([&](const std::string& out, const std::string&) { return Count(out, text) >= count; });
  }

  // Waits until standard error holds `text` `count` times.
  bool WaitForError(const std::string& text, std::size_t count = 1) {
    return WaitUntil([&](const std::string&, const std::string& err) { return Count(err, text) >= count; });
  }

  std::string out() {
    std::lock_guard lock(mutex_);
    return out_;
  }
  std::string err() {
    std::lock_guard lock(mutex_);
    return err_;
  }

  // Sends what a user's Ctrl-C sends: SIGINT to the process group at a terminal; on Windows the
  // console's CTRL_C_EVENT to the program's process group (the test and it share a console).
  void Interrupt() {
#ifdef _WIN32
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, static_cast<DWORD>(pid_));
#else
    ::kill(-static_cast<pid_t>(pid_), SIGINT);
#endif
  }

#ifndef _WIN32
  // Sends `signal` to the program alone.
  void Signal(int signal) { ::kill(static_cast<pid_t>(pid_), signal); }
#endif

  // Its exit status once it ends within `limit`, and every process holding its output has closed
  // it; nothing when it runs on.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = kEventLimit) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [&] { return status_.has_value() && open_ == 0; })) return std::nullopt;
    return status_;
  }

  // Ends it at once if it still runs (and, on POSIX, its process group).
  void Kill() {
    {
      std::lock_guard lock(mutex_);
      if (status_ || pid_ <= 0) return;
    }
#ifdef _WIN32
    ::TerminateProcess(process_, 1);
#else
    ::kill(-static_cast<pid_t>(pid_), SIGKILL);
#endif
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return status_.has_value(); });
  }

  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

private:
  void Ended(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
    arrived_.notify_all();
  }

#ifdef _WIN32
  // One argument as the C runtime's parser reads it back: backslashes before a quote doubled.
  static std::string Argument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      quoted += c;
    }
    return quoted + std::string(backslashes * 2, '\\') + "\"";
  }

  // The test and the program share a console, through which Interrupt reaches it. Under Wine a
  // program started from a shell with no terminal has only a stand-in for one, which carries no
  // console event: it is given a real one, its standard streams kept.
  static void ShareAConsole() {
    static const bool shared = [] {
      if (::GetConsoleWindow()) return true;
      const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
      const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
      const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
      ::FreeConsole();
      const bool allocated = ::AllocConsole() != 0;
      ::SetStdHandle(STD_INPUT_HANDLE, in);
      ::SetStdHandle(STD_OUTPUT_HANDLE, out);
      ::SetStdHandle(STD_ERROR_HANDLE, err);
      return allocated;
    }();
    (void)shared;
  }

  void Start(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& folder,
             const ChildEnvironment& environment) {
    ShareAConsole();
    std::string line = Quote(NativePath(program));
    for (const std::string& argument : arguments) line += " " + Argument(argument);
    std::wstring commandLine = Wide(line);
    std::wstring block;
    wchar_t* inherited = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      const std::wstring text(entry);
      bool replaced = false;
      for (const auto& [name, value] : environment)
        replaced = replaced || (text.size() > name.size() && text[name.size()] == L'=' &&
                                ::CompareStringOrdinal(text.c_str(), static_cast<int>(name.size()), Wide(name).c_str(),
                                                       static_cast<int>(name.size()), TRUE) == CSTR_EQUAL);
      if (!replaced) block += text + L'\0';
    }
    ::FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : environment)
      if (!value.empty()) block += Wide(name + "=" + value) + L'\0';
    block += L'\0';

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0) || !::CreatePipe(&errRead, &errWrite, &inherit, 0)) return;
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    const HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null;
    startup.StartupInfo.hStdOutput = outWrite;
    startup.StartupInfo.hStdError = errWrite;
    // Its three streams alone: no other handle of the test's (its own output, whose end CTest
    // waits for) lives on in the program or what it starts.
    HANDLE streams[] = {null, outWrite, errWrite};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    ::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size);
    ::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, streams, sizeof streams,
                                nullptr, nullptr);
    PROCESS_INFORMATION child{};
    // A group of its own, as a console's program is the target of its Ctrl-C.
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT,
                         block.data(), folder.wstring().c_str(), &startup.StartupInfo, &child)) {
      ::CloseHandle(child.hThread);
      process_ = child.hProcess;
      pid_ = static_cast<long>(child.dwProcessId);
    }
    ::DeleteProcThreadAttributeList(startup.lpAttributeList);
    ::CloseHandle(null);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    readers_.emplace_back([this, outRead] { Drain(outRead, out_); });
    readers_.emplace_back([this, errRead] { Drain(errRead, err_); });
    if (process_)
      readers_.emplace_back([this] {
        ::WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        Ended(static_cast<int>(code));
      });
  }

  void Drain(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard lock(mutex_);
      into.append(buffer, got);
      arrived_.notify_all();
    }
    ::CloseHandle(pipe);
    Closed();
  }

  HANDLE process_ = nullptr;
#else
  void Drain(int fd, std::string& into) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got <= 0) continue;
      std::lock_guard lock(mutex_);
      into.append(buffer, static_cast<std::size_t>(got));
      arrived_.notify_all();
    }
    ::close(fd);
    Closed();
  }
#endif

  void Closed() {
    std::lock_guard lock(mutex_);
    --open_;
    arrived_.notify_all();
  }

  long pid_ = -1;
  int open_ = 2;  // of its standard output and error
  std::optional<int> status_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string out_, err_;
  std::vector<std::thread> readers_;
};

}  // namespace zelvano::testing
