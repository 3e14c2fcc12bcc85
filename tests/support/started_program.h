#pragma once

// A program started as a process that the test watches while it runs (POSIX): its descriptors
// as the system lists them, its standard output through a pipe, and its exit status at the end.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zelvano::testing {

class StartedProgram {
public:
  // Starts `program` in `folder` with `arguments`. Each descriptor in `closed` (0, 1 or 2) is
  // closed in the child; standard output, unless closed, goes into a pipe the test reads, and
  // standard error into `errorFile` when one is named.
  StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const std::vector<int>& closed = {},
                 const std::vector<std::pair<std::string, std::string>>& environment = {},
                 const std::filesystem::path& errorFile = {}) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : line) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      if (!errorFile.empty()) {
        const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::close(err);
      }
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      if (null > 2) ::close(null);
      for (const int descriptor : closed) ::close(descriptor);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    std::error_code error;
    program_ = std::filesystem::canonical(program, error);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }

  bool started() const { return pid_ > 0; }

  // What each of its open descriptors names ("/dev/null", a file's path, "pipe:[...]"); none
  // until the child has become the program (before, they are the test's own).
  std::map<int, std::string> Descriptors() const {
    std::map<int, std::string> open;
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error) != program_) return open;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid_) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const auto target = std::filesystem::read_symlink(entry.path(), error);
      if (!error) open[std::stoi(entry.path().filename().string())] = target.string();
    }
    return open;
  }

  // Waits up to `limit` for `ready` to hold of its descriptors; returns the last ones seen.
  std::map<int, std::string> WaitForDescriptors(const std::function<bool(const std::map<int, std::string>&)>& ready,
                                                std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::map<int, std::string> seen = Descriptors();
    while (!ready(seen) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      seen = Descriptors();
    }
    return seen;
  }

  // Reads its standard output until `text` has arrived or the output ends.
  std::string ReadOutputUntil(const std::string& text) {
    char buffer[256];
    while (output_.find(text) == std::string::npos) {
      const ssize_t got = ::read(out_, buffer, sizeof buffer);
      if (got <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    return output_;
  }

  // Its exit status once it has ended (the rest of its output is read first); -1 when killed.
  int Wait() {
    if (status_ != kRunning) return status_;
    ReadOutputUntil(std::string(1, '\0'));
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {}
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
  }

  const std::string& output() const { return output_; }

private:
  static constexpr int kRunning = -2;
  std::filesystem::path program_;
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = kRunning;
  std::string output_;
};

}  // namespace zelvano::testing
