// The calls of host_file.h made on the host itself: what every shipped program links.

#include "system_host.h"

namespace zelvano::host {

// The qualifier matters in all these calls: a bare Open here would name this very function and
// call itself without end.
Handle Open(const std::string& path, Access access) { return system::Open(path, access); }
Handle CreateNew(const std::string& path) { return system::CreateNew(path); }
std::int64_t Size(Handle handle) { return system::Size(handle); }
void Flush(Handle handle) { system::Flush(handle); }
void Rename(const std::string& from, const std::string& to, bool replace) { system::Rename(from, to, replace); }
// Cleanup code calls this from catch blocks, where a second exception would hide the first;
// noexcept rules that out.
void RemoveQuietly(const std::string& path) noexcept { system::RemoveQuietly(path); }
bool Exists(const std::string& path) { return system::Exists(path); }
void Seek(Handle handle, std::int64_t position) { system::Seek(handle, position); }
std::size_t Read(Handle handle, std::span<std::uint8_t> into) { return system::Read(handle, into); }
// The count goes back unchecked: a short write is no exception here, so callers compare it with
// the span's size.
std::size_t Write(Handle handle, std::span<const std::uint8_t> from) { return system::Write(handle, from); }
void Close(Handle handle) { system::Close(handle); }
void CloseQuietly(Handle handle) noexcept { system::CloseQuietly(handle); }
RomIoError ErrorFromHost(int hostError, const std::string& path) { return system::ErrorFromHost(hostError, path); }

}  // namespace zelvano::host
