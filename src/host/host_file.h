#pragma once

// The seam between the ROM file steps and the host's file system: the core makes every file call
// through a Host it is handed. SystemHost() is the system's own (host_file_posix.cpp,
// host_file_win32.cpp); a test hands in one that wraps it. Every failure leaves as a RomIoError
// whose kind the host has already mapped, so no host error number escapes this seam unmapped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/rom_io_error.h"

namespace zelvano {

namespace host {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Access { Read, Write, ReadWrite };

// Who a file is, whatever name or link reaches it.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const Identity&) const = default;
};

// What an output's name holds, links followed. `Link` is a link this host cannot follow.
enum class Kind { Missing, Regular, Other, Link };

// The RomIoError for a host error number met by a call on `path` (the path tells a missing file
// from a missing folder).
RomIoError ErrorFromHost(int hostError, const std::string& path = {});

// While one lives, an interrupt or termination signal waits, so the process never dies between
// making a temporary file and removing or renaming it; the signal acts once it is gone, unless
// the work it guarded was done and the process is to finish it (HoldUntilExit). Windows ends a
// console program from a thread of its own, so there nothing waits.
class DeferredInterrupts {
public:
  DeferredInterrupts();
  ~DeferredInterrupts();
  DeferredInterrupts(const DeferredInterrupts&) = delete;
  DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

  // True when an interrupt has come and waits.
  bool Pending() const;

  // The guarded work is done (an output is in place): from now on an interrupt, one that waits
  // included, waits until the process ends, so it exits with its own status rather than the
  // signal's.
  void HoldUntilExit() noexcept { held_ = true; }

private:
  unsigned char saved_[256];  // the host's signal mask, restored as it was
  bool held_ = false;
};

}  // namespace host

// The file calls the core makes, each with the contract the system's own keeps.
class Host {
public:
  using Handle = host::Handle;

  virtual ~Host() = default;

  // Opens an existing file, never creating or truncating it and asking for no exclusive access.
  // Anything but a regular file (a folder, a FIFO, a device) is refused at once with access denied
  // that says what it is (RomIoError::NotAFile).
  virtual Handle Open(const std::string& path, host::Access access) = 0;

  // Creates a new, empty regular file for writing; fails when anything has the name already.
  virtual Handle CreateNew(const std::string& path) = 0;

  // Opens an existing file that is not a regular one (a device, a FIFO, one of this process's own
  // streams) for writing straight into it, creating and truncating nothing.
  virtual Handle OpenWriteThrough(const std::string& path) = 0;

  // Opens an existing file that is not a regular one (a pipe, a device, one of this process's own
  // streams) for reading it to its end; a folder is refused with access denied (NotAFile).
  virtual Handle OpenReadThrough(const std::string& path) = 0;

  // Takes the exclusive advisory lock on the open file if no other handle holds it; false when one
  // does. Only writers that ask for it are kept out; closing the handle releases it.
  virtual bool TryLock(Handle handle) = 0;

  // The file's size in bytes.
  virtual std::int64_t Size(Handle handle) = 0;

  // Moves to an absolute byte position; a position at or past the end is accepted.
  virtual void Seek(Handle handle, std::int64_t position) = 0;

  // Reads until `into` is full or the file ends; returns how many bytes arrived.
  virtual std::size_t Read(Handle handle, std::span<std::uint8_t> into) = 0;

  // Reads what a stream gives next, waiting only until some of it has come: at most `into`'s size,
  // 0 once it has ended. So a reader of a pipe sees each piece as it is written.
  virtual std::size_t ReadSome(Handle handle, std::span<std::uint8_t> into) = 0;

  // Writes until `from` is done or the host takes no more; returns how many bytes it took.
  virtual std::size_t Write(Handle handle, std::span<const std::uint8_t> from) = 0;

  // Asks the host to put what was written on the disk before returning; a device or pipe, which
  // has nothing to put there, counts as flushed.
  virtual void Flush(Handle handle) = 0;

  // Closes the handle, reporting a failure; the handle is gone either way.
  virtual void Close(Handle handle) = 0;

  // Closes the handle on a path that is already failing; never throws.
  virtual void CloseQuietly(Handle handle) noexcept = 0;

  // Gives the open file the permission bits of the file at `path`, where the host has them.
  virtual void CopyPermissions(const std::string& path, Handle to) = 0;

  // Gives the file at `from` the name `to`, in one step. Without `replace` an existing `to` is
  // never touched and the call fails.
  virtual void Rename(const std::string& from, const std::string& to, bool replace) = 0;

  // Removes a file on a path that is already failing; never throws.
  virtual void RemoveQuietly(const std::string& path) noexcept = 0;

  // True when something (a file, a folder, a dangling link) has the name.
  virtual bool Exists(const std::string& path) = 0;

  // The identity of what `path` names, links followed; nothing when it cannot be reached.
  virtual std::optional<host::Identity> IdentityOf(const std::string& path) = 0;

  // What `path` names, links followed.
  virtual host::Kind KindOf(const std::string& path) = 0;

  // `path` with the links of its last part followed to what they name (which may not exist yet),
  // so that a file made beside the result lands beside the link's target.
  virtual std::string FollowLinks(const std::string& path) = 0;

  // True for a name that stands for one of this process's own open streams (/dev/stdout, /dev/fd/1).
  virtual bool IsOwnStream(const std::string& path) = 0;

  // The identity of the file this process's standard output goes to when that is a regular file
  // (a shell's "> file" or ">> file"); nothing for a terminal, a pipe or a device.
  virtual std::optional<host::Identity> StandardOutputFile() = 0;

  // The names in `folder` (not "." or ".."); empty when it cannot be read.
  virtual std::vector<std::string> NamesIn(const std::string& folder) = 0;

  // This process's id, and whether a process with `id` still runs.
  virtual long ProcessId() = 0;
  virtual bool ProcessRunning(long id) = 0;
};

// The system's own host. It keeps no state, so every caller may share it.
Host& SystemHost();

}  // namespace zelvano
