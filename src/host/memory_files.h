#pragma once

// Read-only files held in memory under names of their own, beside another host's files: how a
// ROM taken out of an archive is read by the same steps as a ROM on the disk, and never written.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/forwarding_host.h"

namespace zelvano {

class MemoryFiles : public ForwardingHost {
public:
  // Every other name is reached through `inner`, which must outlive it.
  explicit MemoryFiles(Host& inner) : ForwardingHost(inner) {}

  // Serves `bytes` as the regular file `name`, who is `identity` (the file it was read from, so
  // an output is told from its input); replaces a file of that name served before.
  void Add(const std::string& name, std::vector<std::uint8_t> bytes, std::optional<host::Identity> identity);

  // True for a name Add serves.
  bool Holds(const std::string& name) const { return files_.contains(name); }

  // A served file opens for reading only; opened to write it is access denied, as a read-only
  // file is, and nothing can be created, renamed or removed under its name.
  Handle Open(const std::string& path, host::Access access) override;
  Handle CreateNew(const std::string& path) override;
  Handle OpenWriteThrough(const std::string& path) override;
  Handle OpenReadThrough(const std::string& path) override;
  bool TryLock(Handle handle) override;
  std::int64_t Size(Handle handle) override;
  void Seek(Handle handle, std::int64_t position) override;
  std::size_t Read(Handle handle, std::span<std::uint8_t> into) override;
  std::size_t ReadSome(Handle handle, std::span<std::uint8_t> into) override;
  std::size_t Write(Handle handle, std::span<const std::uint8_t> from) override;
  void Flush(Handle handle) override;
  void Close(Handle handle) override;
  void CloseQuietly(Handle handle) noexcept override;
  void CopyPermissions(const std::string& path, Handle to) override;
  void Rename(const std::string& from, const std::string& to, bool replace) override;
  void RemoveQuietly(const std::string& path) noexcept override;
  bool Exists(const std::string& path) override;
  std::optional<host::Identity> IdentityOf(const std::string& path) override;
  host::Kind KindOf(const std::string& path) override;
  std::string FollowLinks(const std::string& path) override;
  bool IsOwnStream(const std::string& path) override;

private:
  struct File {
    std::vector<std::uint8_t> bytes;
    std::optional<host::Identity> identity;
  };
  struct Opened {
    const File* file;
    std::int64_t position = 0;
  };

  // Handles of their own, below the host's kNoHandle, so none is a descriptor or a Windows handle.
  static bool Ours(Handle handle) { return handle < host::kNoHandle; }
  Opened& Get(Handle handle);

  std::map<std::string, File> files_;
  std::map<Handle, Opened> opened_;
  Handle next_ = host::kNoHandle - 1;
};

}  // namespace zelvano
