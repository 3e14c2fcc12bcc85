#pragma once

// A host for tests: another host's file calls (the system's own by default), except that chosen
// calls fail as a failing disk would. A test hands it to the core, or to the command line, in
// place of the system's host.

#include <array>
#include <cstddef>
#include <set>
#include <vector>

#include "host/forwarding_host.h"
#include "host/rom_io_error.h"

namespace zelvano::testing {

// The calls a FaultyHost can make fail.
enum class HostCall {
  Open,
  CreateNew,
  OpenWriteThrough,
  OpenReadThrough,
  Size,
  Seek,
  Read,
  Write,
  Flush,
  Close,
  CopyPermissions,
  Rename
};
inline constexpr std::size_t kHostCallCount = static_cast<std::size_t>(HostCall::Rename) + 1;

// Only the calls that can fail, and CloseQuietly, which lets go of a handle, are its own; the
// rest go to the inner host as they are.
class FaultyHost final : public ForwardingHost {
public:
  // Makes every call through `inner`, which must outlive it.
  explicit FaultyHost(Host& inner = SystemHost()) : ForwardingHost(inner) {}

  // Makes the `nth` call of `call` from now on (1 is the next one) fail with `error`; several may
  // be armed, of one call or of many. A failing call does nothing (a failing Close has closed the
  // handle, as the host's own does), except a Write given `landing`: it writes that many bytes
  // first, as a disk that fills part way through.
  void Fail(HostCall call, int nth, const RomIoError& error = RomIoError::Other(5), std::size_t landing = 0);

  // Arms the faults named in the environment: ZELVANO_FAIL_WRITE, ZELVANO_FAIL_CLOSE,
  // ZELVANO_FAIL_FLUSH and ZELVANO_FAIL_RENAME, each "N" (the N-th call fails with "I/O error 5")
  // or "N:E" (with the host's error number E as the host maps it, 28 being "Disk full" on Linux).
  void ArmFromEnvironment();

  // How many calls of `call` were made, failed ones included.
  int Calls(HostCall call) const { return calls_[static_cast<std::size_t>(call)]; }

  // How many handles opened through this host are not closed yet.
  std::size_t OpenHandles() const { return open_.size(); }

  Handle Open(const std::string& path, host::Access access) override;
  Handle CreateNew(const std::string& path) override;
  Handle OpenWriteThrough(const std::string& path) override;
  Handle OpenReadThrough(const std::string& path) override;
  std::int64_t Size(Handle handle) override;
  void Seek(Handle handle, std::int64_t position) override;
  std::size_t Read(Handle handle, std::span<std::uint8_t> into) override;
  std::size_t Write(Handle handle, std::span<const std::uint8_t> from) override;
  void Flush(Handle handle) override;
  void Close(Handle handle) override;
  void CloseQuietly(Handle handle) noexcept override;
  void CopyPermissions(const std::string& path, Handle to) override;
  void Rename(const std::string& from, const std::string& to, bool replace) override;

private:
  struct Fault {
    HostCall call;
    int number;  // the call's count at which it fails
    RomIoError error;
    std::size_t landing;
  };

  // Counts a call of `call`; the fault armed for it, if this is a chosen one.
  const Fault* Count(HostCall call);

  // Notes a handle just opened.
  Handle Opened(Handle handle);

  std::array<int, kHostCallCount> calls_{};
  std::set<Handle> open_;
  std::vector<Fault> faults_;
};

}  // namespace zelvano::testing
