#pragma once

// A host that passes every call to another, unchanged: the base of a host that changes a few
// calls (the tests' failing host) and leaves the rest to the one it wraps, without writing out
// every call again.

#include "host/host_file.h"

namespace zelvano {

class ForwardingHost : public Host {
public:
  // Makes every call through `inner`, which must outlive it.
  explicit ForwardingHost(Host& inner) : inner_(inner) {}

  Handle Open(const std::string& path, host::Access access) override { return inner_.Open(path, access); }
  Handle CreateNew(const std::string& path) override { return inner_.CreateNew(path); }
  Handle OpenWriteThrough(const std::string& path) override { return inner_.OpenWriteThrough(path); }
  Handle OpenReadThrough(const std::string& path) override { return inner_.OpenReadThrough(path); }
  bool TryLock(Handle handle) override { return inner_.TryLock(handle); }
  std::int64_t Size(Handle handle) override { return inner_.Size(handle); }
  void Seek(Handle handle, std::int64_t position) override { inner_.Seek(handle, position); }
  std::size_t Read(Handle handle, std::span<std::uint8_t> into) override { return inner_.Read(handle, into); }
  std::size_t ReadSome(Handle handle, std::span<std::uint8_t> into) override { return inner_.ReadSome(handle, into); }
  std::size_t Write(Handle handle, std::span<const std::uint8_t> from) override { return inner_.Write(handle, from); }
  void Flush(Handle handle) override { inner_.Flush(handle); }
  void Close(Handle handle) override { inner_.Close(handle); }
  void CloseQuietly(Handle handle) noexcept override { inner_.CloseQuietly(handle); }
  void CopyPermissions(const std::string& path, Handle to) override { inner_.CopyPermissions(path, to); }
  void Rename(const std::string& from, const std::string& to, bool replace) override {
    inner_.Rename(from, to, replace);
  }
  void RemoveQuietly(const std::string& path) noexcept override { inner_.RemoveQuietly(path); }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  std::optional<host::Identity> IdentityOf(const std::string& path) override { return inner_.IdentityOf(path); }
  host::Kind KindOf(const std::string& path) override { return inner_.KindOf(path); }
  std::string FollowLinks(const std::string& path) override { return inner_.FollowLinks(path); }
  bool IsOwnStream(const std::string& path) override { return inner_.IsOwnStream(path); }
  std::optional<host::Identity> StandardOutputFile() override { return inner_.StandardOutputFile(); }
  std::vector<std::string> NamesIn(const std::string& folder) override { return inner_.NamesIn(folder); }
  long ProcessId() override { return inner_.ProcessId(); }
  bool ProcessRunning(long id) override { return inner_.ProcessRunning(id); }

protected:
  // The host every call goes to.
  Host& inner() const { return inner_; }

private:
  Host& inner_;
};

}  // namespace zelvano
