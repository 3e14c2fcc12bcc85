#pragma once

// The seam between the ROM file steps and the host's file system. Each system supplies one
// implementation (host_file_posix.cpp, host_file_win32.cpp, reached through system_host_calls.cpp);
// a test program may link a host of its own instead. Every failure leaves as a RomIoError whose
// kind the host has already mapped, so no host error number escapes this seam unmapped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rom_io_error.h"

namespace zelvano::host {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Access { Read, Write, ReadWrite };

// Opens an existing file, never creating or truncating it and asking for no exclusive access.
// Anything but a regular file (a folder, a FIFO, a device) is refused at once with access denied.
Handle Open(const std::string& path, Access access);

// From here to DeferredInterrupts, the calls are the system's own in every program; a test host
// replaces none of them.

// Takes the exclusive advisory lock on the open file if no other handle holds it; false when one
// does. Only writers that ask for it are kept out; closing the handle releases it.
bool TryLock(Handle handle);

// Who a file is, whatever name or link reaches it.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const Identity&) const = default;
};

// The identity of what `path` names, links followed; nothing when it cannot be reached.
std::optional<Identity> IdentityOf(const std::string& path);

// What an output's name holds, links followed. `Link` is a link this host cannot follow.
enum class Kind { Missing, Regular, Other, Link };
Kind KindOf(const std::string& path);

// `path` with the links of its last part followed to what they name (which may not exist yet),
// so that a file made beside the result lands beside the link's target.
std::string FollowLinks(const std::string& path);

// True for a name that stands for one of this process's own open streams (/dev/stdout, /dev/fd/1).
bool IsOwnStream(const std::string& path);

// Opens an existing file that is not a regular one (a device, a FIFO, one of this process's own
// streams) for writing straight into it, creating and truncating nothing.
Handle OpenWriteThrough(const std::string& path);

// Gives the open file the permission bits of the file at `path`, where the host has them.
void CopyPermissions(const std::string& path, Handle to);

// The names in `folder` (not "." or ".."); empty when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder);

// This process's id, and whether a process with `id` still runs.
long ProcessId();
bool ProcessRunning(long id);

// While one lives, an interrupt or termination signal waits, so the process never dies between
// making a temporary file and removing or renaming it; the signal acts once it is gone.
class DeferredInterrupts {
public:
  DeferredInterrupts();
  ~DeferredInterrupts();
  DeferredInterrupts(const DeferredInterrupts&) = delete;
  DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

private:
  unsigned char saved_[256];  // the host's signal mask, restored as it was
};

// Creates a new, empty regular file for writing; fails when anything has the name already.
Handle CreateNew(const std::string& path);

// The file's size in bytes.
std::int64_t Size(Handle handle);

// Asks the host to put what was written on the disk before returning; a device or pipe, which
// has nothing to put there, counts as flushed.
void Flush(Handle handle);

// Gives the file at `from` the name `to`, in one step. Without `replace` an existing `to` is
// never touched and the call fails.
void Rename(const std::string& from, const std::string& to, bool replace);

// Removes a file on a path that is already failing; never throws.
void RemoveQuietly(const std::string& path) noexcept;

// True when something (a file, a folder) has the name.
bool Exists(const std::string& path);

// Moves to an absolute byte position; a position at or past the end is accepted.
void Seek(Handle handle, std::int64_t position);

// Reads until `into` is full or the file ends; returns how many bytes arrived.
std::size_t Read(Handle handle, std::span<std::uint8_t> into);

// Writes until `from` is done or the host takes no more; returns how many bytes it took.
std::size_t Write(Handle handle, std::span<const std::uint8_t> from);

// Closes the handle, reporting a failure.
void Close(Handle handle);

// Closes the handle on a path that is already failing; never throws.
void CloseQuietly(Handle handle) noexcept;

// The RomIoError for a host error number met by a call on `path` (used for the folder check).
RomIoError ErrorFromHost(int hostError, const std::string& path = {});

}  // namespace zelvano::host
