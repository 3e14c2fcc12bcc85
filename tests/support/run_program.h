#pragma once

// Runs a program as a separate process with the given arguments, and collects what it printed
// and its exit status, as a script calling it would.

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "support/wide_text.h"
#else
#include <sys/wait.h>
#endif

namespace zelvano::testing {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string SlurpText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One argument as the shell passes it on untouched.
inline std::string Quote(const std::string& argument) {
#ifdef _WIN32
  return "\"" + argument + "\"";
#else
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

using Environment = std::vector<std::pair<std::string, std::string>>;

#ifdef _WIN32
// A handle the child inherits as its standard output or error.
inline HANDLE OutputFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

#ifdef _WIN32
// Under Wine a program built on the host has a host path: it is reached through drive Z:.
inline std::string NativePath(std::string path) {
  if (path.starts_with("/")) {
    path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
  }
  return path;
}

// Runs the command line `line` as Windows passes it on, in `folder`, with the variables of
// `environment` added for it alone.
inline ProgramRun RunCommandLine(const std::string& line, const std::filesystem::path& folder,
                                 const Environment& environment = {}) {
  const auto out = folder / ".run.out";
  const auto err = folder / ".run.err";
  std::wstring commandLine = Wide(line);

  std::wstring block;
  wchar_t* inherited = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1)
    block += std::wstring(entry) + L'\0';
  ::FreeEnvironmentStringsW(inherited);
  for (const auto& [name, value] : environment) block += Wide(name + "=" + value) + L'\0';
  block += L'\0';

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = OutputFile(out);
  startup.hStdError = OutputFile(err);
  PROCESS_INFORMATION child{};
  int status = -1;
  // Wine now and then fails to start a process while many start at once; that is the host, not
  // the program under test, so the start (and only the start) is tried again.
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                               block.data(), folder.wstring().c_str(), &startup, &child) != 0;
    if (!started) {
      startError = ::GetLastError();
      ::Sleep(200);
    }
  }
  if (started) {
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(child.hProcess, &code)) status = static_cast<int>(code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
  }
  ::CloseHandle(startup.hStdOutput);
  ::CloseHandle(startup.hStdError);
  if (!started) return ProgramRun{-1, {}, "could not start " + line + ": Windows error " + std::to_string(startError)};
  return ProgramRun{status, SlurpText(out), SlurpText(err)};
}
#endif

// Runs `program` in `folder` (relative names in `arguments` are taken from there), with the
// variables of `environment` set for it alone.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, const Environment& environment = {}) {
#ifdef _WIN32
  // Started directly, not through cmd.exe, so nothing but the program reads the arguments.
  std::string line = Quote(NativePath(program));
  for (const std::string& argument : arguments) line += " " + Quote(argument);
  return RunCommandLine(line, folder, environment);
#else
  const auto out = folder / ".run.out";
  const auto err = folder / ".run.err";
  std::string command = Quote(program);
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  command += " > \"" + out.string() + "\" 2> \"" + err.string() + "\"";
  std::string prefix = "cd \"" + folder.string() + "\" && ";
  for (const auto& [name, value] : environment) prefix += name + "='" + value + "' ";
  const int raw = std::system((prefix + command + " < /dev/null").c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return ProgramRun{status, SlurpText(out), SlurpText(err)};
#endif
}

}  // namespace zelvano::testing
