#pragma once

// The seam between a command that runs another program on a file and the system: finding the
// program, starting it, asking it to end as a user would, and waiting for whichever comes first of
// its end, a change to the file and an interrupt, on the system's own notifications, so that
// nothing runs while nothing happens. SystemProcessHost() is the system's own
// (process_host_posix.cpp, process_host_win32.cpp).

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvano {

namespace host {

// How a program ended.
struct ProgramEnd {
  bool signalled = false;  // ended by a signal (POSIX)
  long code = 0;           // its exit status, or the signal's number
  std::string signal;      // the signal's name when signalled: "SIGSEGV"
};

// What ended a wait.
enum class Wake { FileChanged, ProgramEnded, Interrupted, TimedOut };

}  // namespace host

// A program could not be started, or a file not watched; what() is the system's reason
// ("Permission denied").
class ProcessError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One program at a time, run while one file is watched. From its making to its end an interrupt
// (Ctrl-C, a termination request, the terminal or console going away) no longer ends this process
// but ends a wait; the program still running when it goes is ended as End ends it.
class ProgramWatch {
public:
  ProgramWatch() = default;
  ProgramWatch(const ProgramWatch&) = delete;
  ProgramWatch& operator=(const ProgramWatch&) = delete;
  virtual ~ProgramWatch() = default;

  // Starts `words` (the program as FindProgram found it, then its arguments), its standard input
  // the null device, its output and error this process's, out of reach of this process's
  // interrupts (they are this process's to handle). Only while no program runs. Throws
  // ProcessError when the system cannot start it.
  virtual void Start(const std::vector<std::string>& words) = 0;

  // True from Start until the program is seen to end.
  virtual bool Running() const = 0;

  // Asks the running program to end as a user would (SIGTERM; WM_CLOSE to its windows), waits up
  // to `grace`, then ends it outright. Returns how it ended; an interrupt meanwhile waits for the
  // next Wait.
  virtual host::ProgramEnd End(std::chrono::milliseconds grace) = 0;

  // Waits until the watched file changes (a write, a rename onto or away from its name, its
  // removal or creation), the program ends, an interrupt comes, or `limit` passes, and says which
  // first; an interrupt before an end, an end before a change.
  virtual host::Wake Wait(std::optional<std::chrono::milliseconds> limit) = 0;

  // How the program ended, once a Wait has said it did.
  virtual host::ProgramEnd Ended() const = 0;

  // The exit status the last interrupt calls for: 130 for Ctrl-C, 128 and the signal's number for
  // another signal.
  virtual int InterruptStatus() const = 0;
};

// The system calls behind starting another program on a file.
class ProcessHost {
public:
  virtual ~ProcessHost() = default;

  // The environment variable `name`, as UTF-8; nothing when it is unset or empty.
  virtual std::optional<std::string> Variable(const std::string& name) = 0;

  // The program that starting `name` runs: a name with a folder in it as it stands, when it exists;
  // otherwise the first executable file of that name in PATH's folders (on Windows first beside
  // this program, and with ".exe" added to a name without an extension). Nothing when there is none.
  virtual std::optional<std::string> FindProgram(const std::string& name) = 0;

  // Watches `path` (nothing when it is empty) through its folder, so that a file replaced by a
  // rename or removed and made again is followed, and through the folder its links lead to.
  // Throws ProcessError when the system cannot watch it.
  virtual std::unique_ptr<ProgramWatch> Watch(const std::string& path) = 0;
};

// The system's own. It keeps no state, so every caller may share it.
ProcessHost& SystemProcessHost();

}  // namespace zelvano
