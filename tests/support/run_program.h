#pragma once

// Runs a program as a separate process with the given arguments, and collects what it printed
// and its exit status, as a script calling it would.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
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

// Runs `program` in `folder` (relative names in `arguments` are taken from there), with the
// variables of `environment` set for it alone.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, const Environment& environment = {}) {
  const auto out = folder / ".run.out";
  const auto err = folder / ".run.err";
#ifdef _WIN32
  // Under Wine a program built on the host has a host path: reach it through drive Z:.
  std::string native = program;
  if (native.starts_with("/")) {
    native = "Z:" + native;
    for (char& c : native)
      if (c == '/') c = '\\';
  }
  std::string command = Quote(native);
#else
  std::string command = Quote(program);
#endif
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  command += " > \"" + out.string() + "\" 2> \"" + err.string() + "\"";
#ifdef _WIN32
  std::string prefix = "cd /d \"" + folder.string() + "\" && ";
  for (const auto& [name, value] : environment) prefix += "set " + name + "=" + value + "&& ";
  // cmd.exe strips the outer quotes of the whole line, so it is quoted once more.
  command = "\"" + prefix + command + "\"";
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, text.data(), wide);
  const int status = ::_wsystem(text.c_str());
#else
  std::string prefix = "cd \"" + folder.string() + "\" && ";
  for (const auto& [name, value] : environment) prefix += name + "='" + value + "' ";
  const int raw = std::system((prefix + command + " < /dev/null").c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  return ProgramRun{status, SlurpText(out), SlurpText(err)};
}

}  // namespace zelvano::testing
