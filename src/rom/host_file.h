#pragma once

// The seam between the ROM file steps and the host's file system. Each system supplies one
// implementation (host_file_posix.cpp, host_file_win32.cpp, reached through system_host_calls.cpp);
// a test program may link a host of its own instead. Every failure leaves as a RomIoError whose
// kind the host has already mapped, so no host error number escapes this seam unmapped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "rom_io_error.h"

namespace zelvano::host {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Access { Read, Write };

// Opens an existing file, never creating or truncating it and asking for no exclusive access.
// Anything but a regular file (a folder, a FIFO, a device) is refused at once with access denied.
Handle Open(const std::string& path, Access access);

// Creates a new, empty regular file for writing; fails when anything has the name already.
Handle CreateNew(const std::string& path);

// The file's size in bytes.
std::int64_t Size(Handle handle);

// Asks the host to put what was written on the disk before returning.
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
