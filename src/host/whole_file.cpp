#include "host/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

#include "host/device_name.h"
#include "host/escaped_text.h"
#include "host/host_error_text.h"
#include "host/rom_file.h"

namespace zelvano {

namespace {

constexpr const char* kTemporaryMark = ".zelvano-tmp-";

struct SplitPath {
  std::string folder;  // with its separator, or empty for the working folder
  std::string name;
};

SplitPath Split(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return {{}, path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// ".NAME.zelvano-tmp-": says whose temporary file it is; the writer's process id follows.
std::string TemporaryPrefix(const SplitPath& target) { return "." + target.name + kTemporaryMark; }

// Temporary files for the same output left by runs that were killed outright.
void RemoveLeftovers(const SplitPath& target, Host& host) {
  const std::string prefix = TemporaryPrefix(target);
  for (const std::string& name : host.NamesIn(target.folder)) {
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
    if (!host.ProcessRunning(std::stol(rest.substr(0, dash)))) host.RemoveQuietly(target.folder + name);
  }
}

void WriteThrough(const std::string& path, std::span<const std::uint8_t> bytes, Host& host) {
  const host::Handle handle = host.OpenWriteThrough(path);
  try {
    if (host.Write(handle, bytes) < bytes.size()) throw RomIoError::Known(RomIoError::kDiskFull);
    host.Flush(handle);
  } catch (...) {
    host.CloseQuietly(handle);
    throw;
  }
  host.Close(handle);
}

void WriteByRename(const std::string& target, std::span<const std::uint8_t> bytes, bool replacing, bool replace,
                   Flush flush, Host& host) {
  const SplitPath parts = Split(target);
  RemoveLeftovers(parts, host);
  host::DeferredInterrupts deferred;
  std::random_device random;
  std::string temporary;
  host::Handle handle = host::kNoHandle;
  for (int attempt = 0; handle == host::kNoHandle; ++attempt) {
    temporary =
        parts.folder + TemporaryPrefix(parts) + std::to_string(host.ProcessId()) + "-" + std::to_string(random());
    try {
      handle = host.CreateNew(temporary);
    } catch (const RomIoError&) {
      if (attempt >= 8 || !host.Exists(temporary)) throw;
    }
  }
  try {
    if (replacing) host.CopyPermissions(target, handle);
    if (host.Write(handle, bytes) < bytes.size()) throw RomIoError::Known(RomIoError::kDiskFull);
    if (replacing || flush == Flush::Always) host.Flush(handle);
    const host::Handle closing = handle;
    handle = host::kNoHandle;
    host.Close(closing);
    // An interrupt that came while the file was written cancels it: it is removed, and the
    // interrupt acts once it is gone.
    if (deferred.Pending()) throw OutputError("interrupted; " + ShownName(target) + " was not written");
    host.Rename(temporary, target, replace);
  } catch (...) {
    if (handle != host::kNoHandle) host.CloseQuietly(handle);
    host.RemoveQuietly(temporary);
    throw;
  }
  // In place, the output is done: an interrupt from now on does not turn the run into a failure.
  deferred.HoldUntilExit();
}

void WriteFileAt(const std::string& path, std::span<const std::uint8_t> bytes, bool replace, Flush flush, Host& host) {
  if (const auto device = HostDeviceOf(path)) {
    // Windows keeps the name in every folder: "NUL" means the device, "nul.csv" meant a file.
    if (!NamesDeviceAlone(path)) throw OutputError(DeviceNameText(path, *device));
    try {
      return WriteThrough(path, bytes, host);
    } catch (const RomIoError& error) {
      throw OutputError(DeviceNotWrittenText(path, *device, error.what()));
    }
  }
  if (host.IsOwnStream(path)) {
    // What the program printed before comes first, as it would on its own stream.
    std::fflush(nullptr);
    return WriteThrough(path, bytes, host);
  }
  const std::string target = host.FollowLinks(path);
  switch (host.KindOf(target)) {
    case host::Kind::Other:
      return WriteThrough(target, bytes, host);
    case host::Kind::Link:
      throw OutputError(ShownName(path) + " is a link; name the file it points to");
    case host::Kind::Regular:
      return WriteByRename(target, bytes, true, replace, flush, host);
    case host::Kind::Missing:
      break;
  }
  WriteByRename(target, bytes, false, replace, flush, host);
}

}  // namespace

ByteString ReadWholeFile(const std::string& path, Host& host) {
  return ReadWholeFile(
      path, [](std::uint64_t) {}, host);
}

namespace {

// The file's bytes read into the buffer `make(size)` gives, once `checkSize` has allowed the size.
template <class Make>
ByteString ReadWhole(const std::string& path, void (*checkSize)(std::uint64_t size), Host& host, Make make) {
  RomFileObject file(host);
  file.Bind(path);
  file.OpenForRead();
  const std::int64_t size = file.Size();
  checkSize(static_cast<std::uint64_t>(size));
  ByteString bytes = make(static_cast<std::size_t>(size));
  file.ReadExact(bytes);
  file.Close();
  return bytes;
}

}  // namespace

ByteString ReadWholeFile(const std::string& path, void (*checkSize)(std::uint64_t size), Host& host, std::size_t room) {
  return ReadWhole(path, checkSize, host, [room](std::size_t size) {
    ByteString bytes;
    bytes.reserve(std::max(room, size));
    bytes.resize(size);
    return bytes;
  });
}

ByteString ReadFileStart(const std::string& path, std::size_t size, Host& host) {
  RomFileObject file(host);
  file.Bind(path);
  file.OpenForRead();
  ByteString bytes(std::min<std::size_t>(size, static_cast<std::size_t>(file.Size())));
  file.ReadExact(bytes);
  file.Close();
  return bytes;
}

ByteString ReadThrough(const std::string& path, std::size_t limit, Host& host) {
  return OnFile(path, [&] {
    const host::Handle handle = host.OpenReadThrough(path);
    ByteString bytes;
    try {
      // A stream tells no size: it is read in pieces until it ends or passes the limit.
      constexpr std::size_t kPiece = 65536;
      std::size_t got = kPiece;
      while (got == kPiece && bytes.size() <= limit) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPiece);
        got = host.Read(handle, std::span(bytes).subspan(had));
        bytes.resize(had + got);
      }
    } catch (...) {
      host.CloseQuietly(handle);
      throw;
    }
    host.Close(handle);
    return bytes;
  });
}

bool OutputReplacesFile(const std::string& path, Host& host) {
  return !HostDeviceOf(path) && !host.IsOwnStream(path) && host.KindOf(host.FollowLinks(path)) == host::Kind::Regular;
}

namespace {

// Refuses an output that the message calls `shown`, named `output` (empty for none), which is the
// file `identity` when known, where it is one of `inputs`.
void RefuseSameFile(const std::string& shown, const std::string& output, const std::optional<host::Identity>& identity,
                    const std::vector<std::string>& inputs, Host& host) {
  for (const std::string& input : inputs) {
    if ((!output.empty() && input == output) || (identity && host.IdentityOf(input) == identity))
      throw OutputError(shown + " is the same file as " + ShownName(input) + "; write to another file");
  }
}

}  // namespace

void RefuseOutputSameAsInput(const std::string& output, const std::vector<std::string>& inputs, Host& host) {
  RefuseSameFile(ShownName(output), output, host.IdentityOf(output), inputs, host);
}

void RefuseStandardOutputSameAsInput(const std::vector<std::string>& inputs, Host& host) {
  if (const std::optional<host::Identity> identity = host.StandardOutputFile())
    RefuseSameFile("standard output", {}, identity, inputs, host);
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool replace, Host& host,
                    Flush flush) {
  // A failure names the file as the caller did, not the temporary file or a link's target.
  OnFile(path, [&] { WriteFileAt(path, bytes, replace, flush, host); });
}

}  // namespace zelvano
