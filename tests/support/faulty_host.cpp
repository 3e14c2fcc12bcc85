/*
 * Passes file calls on to an inner host while counting them, and throws an armed fault when a
 * call's count reaches the fault's number. Fail and ArmFromEnvironment fill the list of faults;
 * Count both advances the counter and looks for a match, so failed calls count too. Opened handles
 * stay in a set until either kind of close, which lets a test spot leaks. CloseQuietly is neither
 * counted nor made to fail.
 */
#include "support/faulty_host.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace zelvano::testing {

void FaultyHost::Fail(HostCall call, int nth, const RomIoError& error, std::size_t landing) {
  // Stored as an absolute count: after 2 writes, an nth of 1 becomes number 3. The counter passes
  // each number once, so a fault fires once.
  faults_.push_back({call, Calls(call) + nth, error, landing});
}

void FaultyHost::ArmFromEnvironment() {
  const std::array<std::pair<const char*, HostCall>, 4> names = {{{"ZELVANO_FAIL_WRITE", HostCall::Write},
                                                                  {"ZELVANO_FAIL_CLOSE", HostCall::Close},
                                                                  {"ZELVANO_FAIL_FLUSH", HostCall::Flush},
                                                                  {"ZELVANO_FAIL_RENAME", HostCall::Rename}}};
  for (const auto& [name, call] : names) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string text = value;
    const auto colon = text.find(':');
    const int nth = std::atoi(text.substr(0, colon).c_str());
    // "2" fails the second call with I/O error 5, and "2:28" fails it with host error 28. Text
    // with no leading number gives 0, a count already passed, so that fault never fires.
    Fail(call, nth,
         colon == std::string::npos ? RomIoError::Other(5) : host::ErrorFromHost(std::atoi(text.c_str() + colon + 1)));
  }
}

const FaultyHost::Fault* FaultyHost::Count(HostCall call) {
  const int number = ++calls_[static_cast<std::size_t>(call)];
  // If two faults share a call and a number, the one armed first wins. The pointer leads into
  // faults_, so it holds only until the next Fail.
  for (const Fault& fault : faults_)
    if (fault.call == call && fault.number == number) return &fault;
  return nullptr;
}

// Reached only after the inner open has returned, so a failed open leaves nothing in the set.
host::Handle FaultyHost::Opened(Handle handle) {
  open_.insert(handle);
  return handle;
}

host::Handle FaultyHost::Open(const std::string& path, host::Access access) {
  if (const Fault* fault = Count(HostCall::Open)) throw fault->error;
  return Opened(inner().Open(path, access));
}

host::Handle FaultyHost::CreateNew(const std::string& path) {
  if (const Fault* fault = Count(HostCall::CreateNew)) throw fault->error;
  return Opened(inner().CreateNew(path));
}

host::Handle FaultyHost::OpenWriteThrough(const std::string& path) {
  if (const Fault* fault = Count(HostCall::OpenWriteThrough)) throw fault->error;
  return Opened(inner().OpenWriteThrough(path));
}

host::Handle FaultyHost::OpenReadThrough(const std::string& path) {
  if (const Fault* fault = Count(HostCall::OpenReadThrough)) throw fault->error;
  return Opened(inner().OpenReadThrough(path));
}

std::int64_t FaultyHost::Size(Handle handle) {
  if (const Fault* fault = Count(HostCall::Size)) throw fault->error;
  return inner().Size(handle);
}

void FaultyHost::Seek(Handle handle, std::int64_t position) {
  if (const Fault* fault = Count(HostCall::Seek)) throw fault->error;
  inner().Seek(handle, position);
}

std::size_t FaultyHost::Read(Handle handle, std::span<std::uint8_t> into) {
  if (const Fault* fault = Count(HostCall::Read)) throw fault->error;
  return inner().Read(handle, into);
}

std::size_t FaultyHost::Write(Handle handle, std::span<const std::uint8_t> from) {
  const Fault* fault = Count(HostCall::Write);
  if (fault == nullptr) return inner().Write(handle, from);
  // The landing is capped at the data's size: 10 with a 4-byte write puts down 4 bytes before the
  // throw.
  if (fault->landing > 0) inner().Write(handle, from.first(std::min(fault->landing, from.size())));
  throw fault->error;
}

void FaultyHost::Flush(Handle handle) {
  if (const Fault* fault = Count(HostCall::Flush)) throw fault->error;
  inner().Flush(handle);
}

void FaultyHost::Close(Handle handle) {
  open_.erase(handle);
  if (const Fault* fault = Count(HostCall::Close)) {
    // The inner handle is really closed even though the caller sees a failure, so a failing Close
    // leaks nothing and must not be followed by another.
    inner().CloseQuietly(handle);
    throw fault->error;
  }
  inner().Close(handle);
}

void FaultyHost::CloseQuietly(Handle handle) noexcept {
  open_.erase(handle);
  inner().CloseQuietly(handle);
}

void FaultyHost::CopyPermissions(const std::string& path, Handle to) {
  if (const Fault* fault = Count(HostCall::CopyPermissions)) throw fault->error;
  inner().CopyPermissions(path, to);
}

void FaultyHost::Rename(const std::string& from, const std::string& to, bool replace) {
  // Thrown before the inner host is asked, so both names stay as they were.
  if (const Fault* fault = Count(HostCall::Rename)) throw fault->error;
  inner().Rename(from, to, replace);
}

}  // namespace zelvano::testing
