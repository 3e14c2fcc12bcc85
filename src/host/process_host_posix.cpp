#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/host_file.h"
#include "host/process_host.h"

namespace zelvano {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The signals a watch takes over: the interrupts, and the end of its program.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

[[noreturn]] void Fail(int error) { throw ProcessError(std::strerror(error)); }

// A descriptor closed when it goes.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

private:
  int fd_;
};

// The folder part of `path` ("." for a bare name) and its last part.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

host::ProgramEnd EndOf(int raw) {
  host::ProgramEnd end;
  if (WIFSIGNALED(raw)) {
    end.signalled = true;
    end.code = WTERMSIG(raw);
    const char* abbreviation = ::sigabbrev_np(WTERMSIG(raw));
    end.signal = abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(end.code);
  } else {
    end.code = WEXITSTATUS(raw);
  }
  return end;
}

class PosixProgramWatch final : public ProgramWatch {
public:
  explicit PosixProgramWatch(const std::string& path);
  ~PosixProgramWatch() override;

  void Start(const std::vector<std::string>& words) override;
  bool Running() const override { return pid_ > 0; }
  host::ProgramEnd End(milliseconds grace) override;
  host::Wake Wait(std::optional<milliseconds> limit) override;
  host::ProgramEnd Ended() const override { return ended_; }
  int InterruptStatus() const override { return interruptStatus_; }

private:
  // Adds the folder of `path` to the watch, for changes to its name.
  void WatchName(const std::string& path);
  // Takes in what the signal descriptor holds: an interrupt, or the program's end.
  void TakeSignals();
  // True when the notifications waiting name the watched file or its folder went.
  bool TakeNotifications();
  // Reaps the program if it has ended; `block` waits for it.
  bool Reap(bool block);

  sigset_t caught_{};
  sigset_t saved_{};
  struct sigaction savedPipe_ {};
  Descriptor signals_;
  Descriptor notifications_;
  std::vector<std::pair<int, std::string>> watched_;  // folder watch, the name in it
  pid_t pid_ = -1;
  host::ProgramEnd ended_;
  bool endSeen_ = false;
  int interruptStatus_ = 0;
  bool interrupted_ = false;
};

PosixProgramWatch::PosixProgramWatch(const std::string& path) {
  ::sigemptyset(&caught_);
  for (const int signal : kInterrupts) ::sigaddset(&caught_, signal);
  ::sigaddset(&caught_, SIGCHLD);
  // Blocked, the signals wait in the descriptor for a wait to read them, whenever they come.
  ::pthread_sigmask(SIG_BLOCK, &caught_, &saved_);
  signals_ = Descriptor(::signalfd(-1, &caught_, SFD_CLOEXEC | SFD_NONBLOCK));
  if (signals_.get() < 0) {
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    Fail(error);
  }
  // A reader gone from standard output must not end this process before it ends its program: the
  // write fails instead, and the failure is reported with the program ended.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &savedPipe_);
  if (path.empty()) return;
  try {
    notifications_ = Descriptor(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (notifications_.get() < 0) Fail(errno);
    WatchName(path);
    // A link is followed to where it leads: a write there reaches the file too.
    const std::string target = SystemHost().FollowLinks(path);
    if (target != path) WatchName(target);
  } catch (...) {
    ::sigaction(SIGPIPE, &savedPipe_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    throw;
  }
}

PosixProgramWatch::~PosixProgramWatch() {
  if (Running()) End(milliseconds(2000));
  ::sigaction(SIGPIPE, &savedPipe_, nullptr);
  signals_ = Descriptor();
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void PosixProgramWatch::WatchName(const std::string& path) {
  const auto [folder, name] = FolderAndName(path);
  // Writes closed or in place, names renamed onto or away, made and removed; and the folder's
  // own end, after which nothing more would come.
  const int watch = ::inotify_add_watch(notifications_.get(), folder.c_str(),
                                        IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                            IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (watch < 0) Fail(errno);
  watched_.emplace_back(watch, name);
}

void PosixProgramWatch::Start(const std::vector<std::string>& words) {
  if (words.empty() || Running()) throw ProcessError(std::strerror(EINVAL));
  // Everything the child needs is made before it exists: after fork it only makes system calls.
  std::vector<std::string> arguments = words;
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  Descriptor null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (null.get() < 0) Fail(errno);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) Fail(errno);
  Descriptor reportRead(report[0]);
  Descriptor reportWrite(report[1]);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) Fail(errno);
  if (child == 0) {
    // A process group of its own: a terminal's Ctrl-C reaches this process alone, which then
    // ends the program as a user would, and ending it reaches whatever it started.
    ::setpgid(0, 0);
#ifdef __linux__
    // Should this process be killed outright, its program is asked to end all the same.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
#else
    (void)parent;
#endif
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    ::sigaction(SIGTERM, &standard, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    ::dup2(null.get(), 0);
    ::execv(argv[0], argv.data());
    const int error = errno;
    while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {}
    ::_exit(127);
  }
  ::setpgid(child, child);  // as the child does, whichever runs first
  reportWrite = Descriptor();
  int error = 0;
  ssize_t got;
  while ((got = ::read(reportRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {}
  if (got == static_cast<ssize_t>(sizeof error)) {
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {}
    Fail(error);
  }
  pid_ = child;
  endSeen_ = false;
}

bool PosixProgramWatch::Reap(bool block) {
  if (!Running()) return false;
  int raw = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &raw, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {}
  if (got != pid_) return false;
  ended_ = EndOf(raw);
  pid_ = -1;
  return true;
}

void PosixProgramWatch::TakeSignals() {
  signalfd_siginfo info{};
  while (::read(signals_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (info.ssi_signo == SIGCHLD) {
      if (Reap(false)) endSeen_ = true;
    } else {
      interrupted_ = true;
      interruptStatus_ = 128 + static_cast<int>(info.ssi_signo);
    }
  }
}

bool PosixProgramWatch::TakeNotifications() {
  bool changed = false;
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
  ssize_t got;
  while ((got = ::read(notifications_.get(), buffer, sizeof buffer)) > 0) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      // The queue overflowed: anything may have happened.
      if (event->mask & IN_Q_OVERFLOW) changed = true;
      for (const auto& [watch, name] : watched_) {
        if (event->wd != watch) continue;
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) changed = true;
        if (event->len > 0 && name == event->name) changed = true;
      }
    }
  }
  return changed;
}

host::Wake PosixProgramWatch::Wait(std::optional<milliseconds> limit) {
  const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
  for (;;) {
    if (interrupted_) {
      interrupted_ = false;
      return host::Wake::Interrupted;
    }
    if (endSeen_) {
      endSeen_ = false;
      return host::Wake::ProgramEnded;
    }
    int timeout = -1;
    if (limit) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
      timeout = left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
    }
    pollfd ready[2] = {{signals_.get(), POLLIN, 0}, {notifications_.get(), POLLIN, 0}};
    const int count = ::poll(ready, notifications_.get() >= 0 ? 2 : 1, timeout);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail(errno);
    if (count == 0 && Clock::now() >= deadline) return host::Wake::TimedOut;
    if (ready[0].revents) TakeSignals();
    const bool changed = notifications_.get() >= 0 && ready[1].revents && TakeNotifications();
    if (changed && !interrupted_ && !endSeen_) return host::Wake::FileChanged;
  }
}

host::ProgramEnd PosixProgramWatch::End(milliseconds grace) {
  if (!Running()) return ended_;
  // The whole group: a program that started others has them ended with it. Its leader is not yet
  // reaped, so the group's number is still its own.
  if (::kill(-pid_, SIGTERM) != 0) ::kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + grace;
  while (!Reap(false)) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      if (::kill(-pid_, SIGKILL) != 0) ::kill(pid_, SIGKILL);
      Reap(true);
      break;
    }
    pollfd ready{signals_.get(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left)) > 0) {
      // Its end, or an interrupt that the next wait reports.
      signalfd_siginfo info{};
      while (::read(signals_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        if (info.ssi_signo != SIGCHLD) {
          interrupted_ = true;
          interruptStatus_ = 128 + static_cast<int>(info.ssi_signo);
        }
    }
  }
  // Asked for, this end is no news for a wait.
  endSeen_ = false;
  return ended_;
}

class PosixProcessHost final : public ProcessHost {
public:
  std::optional<std::string> Variable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  }

  std::optional<std::string> FindProgram(const std::string& name) override {
    if (name.empty()) return std::nullopt;
    struct stat info {};
    if (name.find('/') != std::string::npos) {
      if (::stat(name.c_str(), &info) != 0) return std::nullopt;
      return name;
    }
    std::string path;
    if (const char* variable = std::getenv("PATH")) {
      path = variable;
    } else {
      // As execvp searches without PATH.
      path.resize(::confstr(_CS_PATH, nullptr, 0));
      ::confstr(_CS_PATH, path.data(), path.size());
      path.resize(std::strlen(path.c_str()));
    }
    std::size_t at = 0;
    while (at <= path.size()) {
      const std::size_t end = std::min(path.find(':', at), path.size());
      // An empty entry is the current folder, as for the shell.
      const std::string folder = end > at ? path.substr(at, end - at) : ".";
      const std::string candidate = folder + "/" + name;
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
      at = end + 1;
    }
    return std::nullopt;
  }

  std::unique_ptr<ProgramWatch> Watch(const std::string& path) override {
    return std::make_unique<PosixProgramWatch>(path);
  }
};

}  // namespace

ProcessHost& SystemProcessHost() {
  static PosixProcessHost host;
  return host;
}

}  // namespace zelvano
