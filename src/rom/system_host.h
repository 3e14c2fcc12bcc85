#pragma once

// The host's own file calls, one for each call of host_file.h and with the same contract. A
// shipped program reaches them through system_host_calls.cpp; a test program may link a host of
// its own in that file's place, wrapping these.

#include "host_file.h"

namespace zelvano::host::system {

Handle Open(const std::string& path, Access access);
Handle CreateNew(const std::string& path);
std::int64_t Size(Handle handle);
void Flush(Handle handle);
void Rename(const std::string& from, const std::string& to, bool replace);
void RemoveQuietly(const std::string& path) noexcept;
bool Exists(const std::string& path);
void Seek(Handle handle, std::int64_t position);
std::size_t Read(Handle handle, std::span<std::uint8_t> into);
std::size_t Write(Handle handle, std::span<const std::uint8_t> from);
void Close(Handle handle);
void CloseQuietly(Handle handle) noexcept;
RomIoError ErrorFromHost(int hostError, const std::string& path = {});

}  // namespace zelvano::host::system
