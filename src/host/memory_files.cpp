#include "host/memory_files.h"

#include <algorithm>
#include <cstring>

namespace zelvano {

namespace {

// What writing a file that is read only meets, named as the host names it.
[[noreturn]] void Denied(const std::string& path) {
  RomIoError error = RomIoError::Known(RomIoError::kAccessDenied);
  error.NameIfUnnamed(path);
  throw error;
}

}  // namespace

void MemoryFiles::Add(const std::string& name, std::vector<std::uint8_t> bytes,
                      std::optional<host::Identity> identity) {
  files_[name] = File{std::move(bytes), identity};
}

MemoryFiles::Opened& MemoryFiles::Get(Handle handle) { return opened_.at(handle); }

Host::Handle MemoryFiles::Open(const std::string& path, host::Access access) {
  const auto file = files_.find(path);
  if (file == files_.end()) return ForwardingHost::Open(path, access);
  if (access != host::Access::Read) Denied(path);
  opened_.emplace(next_, Opened{&file->second});
  return next_--;
}

Host::Handle MemoryFiles::CreateNew(const std::string& path) {
  if (Holds(path)) Denied(path);
  return ForwardingHost::CreateNew(path);
}

Host::Handle MemoryFiles::OpenWriteThrough(const std::string& path) {
  if (Holds(path)) Denied(path);
  return ForwardingHost::OpenWriteThrough(path);
}

Host::Handle MemoryFiles::OpenReadThrough(const std::string& path) {
  return Holds(path) ? Open(path, host::Access::Read) : ForwardingHost::OpenReadThrough(path);
}

bool MemoryFiles::TryLock(Handle handle) { return Ours(handle) || ForwardingHost::TryLock(handle); }

std::int64_t MemoryFiles::Size(Handle handle) {
  if (!Ours(handle)) return ForwardingHost::Size(handle);
  return static_cast<std::int64_t>(Get(handle).file->bytes.size());
}

void MemoryFiles::Seek(Handle handle, std::int64_t position) {
  if (!Ours(handle)) return ForwardingHost::Seek(handle, position);
  if (position < 0) throw RomIoError::Known(RomIoError::kReadBeyondEnd);
  Get(handle).position = position;
}

std::size_t MemoryFiles::Read(Handle handle, std::span<std::uint8_t> into) {
  if (!Ours(handle)) return ForwardingHost::Read(handle, into);
  Opened& opened = Get(handle);
  const auto& bytes = opened.file->bytes;
  const auto at =
      static_cast<std::size_t>(std::min<std::int64_t>(opened.position, static_cast<std::int64_t>(bytes.size())));
  const std::size_t count = std::min(into.size(), bytes.size() - at);
  if (count > 0) std::memcpy(into.data(), bytes.data() + at, count);
  opened.position += static_cast<std::int64_t>(count);
  return count;
}

std::size_t MemoryFiles::ReadSome(Handle handle, std::span<std::uint8_t> into) {
  return Ours(handle) ? Read(handle, into) : ForwardingHost::ReadSome(handle, into);
}

std::size_t MemoryFiles::Write(Handle handle, std::span<const std::uint8_t> from) {
  if (!Ours(handle)) return ForwardingHost::Write(handle, from);
  throw RomIoError::Known(RomIoError::kAccessDenied);
}

void MemoryFiles::Flush(Handle handle) {
  if (!Ours(handle)) ForwardingHost::Flush(handle);
}

void MemoryFiles::Close(Handle handle) {
  if (!Ours(handle)) return ForwardingHost::Close(handle);
  opened_.erase(handle);
}

void MemoryFiles::CloseQuietly(Handle handle) noexcept {
  if (!Ours(handle)) return ForwardingHost::CloseQuietly(handle);
  opened_.erase(handle);
}

void MemoryFiles::CopyPermissions(const std::string& path, Handle to) {
  if (Ours(to)) throw RomIoError::Known(RomIoError::kAccessDenied);
  // A served file has the permissions of none on the disk; the output keeps its own.
  if (!Holds(path)) ForwardingHost::CopyPermissions(path, to);
}

void MemoryFiles::Rename(const std::string& from, const std::string& to, bool replace) {
  if (Holds(from)) Denied(from);
  if (Holds(to)) Denied(to);
  ForwardingHost::Rename(from, to, replace);
}

void MemoryFiles::RemoveQuietly(const std::string& path) noexcept {
  if (!Holds(path)) ForwardingHost::RemoveQuietly(path);
}

bool MemoryFiles::Exists(const std::string& path) { return Holds(path) || ForwardingHost::Exists(path); }

std::optional<host::Identity> MemoryFiles::IdentityOf(const std::string& path) {
  const auto file = files_.find(path);
  return file == files_.end() ? ForwardingHost::IdentityOf(path) : file->second.identity;
}

host::Kind MemoryFiles::KindOf(const std::string& path) {
  return Holds(path) ? host::Kind::Regular : ForwardingHost::KindOf(path);
}

std::string MemoryFiles::FollowLinks(const std::string& path) {
  return Holds(path) ? path : ForwardingHost::FollowLinks(path);
}

bool MemoryFiles::IsOwnStream(const std::string& path) { return !Holds(path) && ForwardingHost::IsOwnStream(path); }

}  // namespace zelvano
