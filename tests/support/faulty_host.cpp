#include "faulty_host.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "system_host.h"

namespace zelvano::testing {

namespace {

struct Fault {
  int callsLeft = 0;
  std::optional<RomIoError> error;
};

std::array<Fault, 3> faults;

// Counts a call of `call`; throws the armed error when this is the chosen one.
void Count(HostCall call) {
  Fault& fault = faults[static_cast<std::size_t>(call)];
  if (fault.callsLeft > 0 && --fault.callsLeft == 0) throw *fault.error;
}

}  // namespace

void FailHostCall(HostCall call, int nth, const RomIoError& error) {
  faults[static_cast<std::size_t>(call)] = {nth, error};
}

void ArmHostFaultsFromEnvironment() {
  const std::array<std::pair<const char*, HostCall>, 3> names = {{{"ZELVANO_FAIL_WRITE", HostCall::Write},
                                                                  {"ZELVANO_FAIL_CLOSE", HostCall::Close},
                                                                  {"ZELVANO_FAIL_FLUSH", HostCall::Flush}}};
  for (const auto& [name, call] : names) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string text = value;
    const auto colon = text.find(':');
    const int nth = std::atoi(text.substr(0, colon).c_str());
    FailHostCall(call, nth,
                 colon == std::string::npos ? RomIoError::Other(5)
                                            : host::system::ErrorFromHost(std::atoi(text.c_str() + colon + 1)));
  }
}

}  // namespace zelvano::testing

namespace zelvano::host {

using testing::HostCall;

Handle Open(const std::string& path, Access access) { return system::Open(path, access); }
Handle CreateNew(const std::string& path) { return system::CreateNew(path); }
std::int64_t Size(Handle handle) { return system::Size(handle); }
void Rename(const std::string& from, const std::string& to, bool replace) { system::Rename(from, to, replace); }
void RemoveQuietly(const std::string& path) noexcept { system::RemoveQuietly(path); }
bool Exists(const std::string& path) { return system::Exists(path); }
void Seek(Handle handle, std::int64_t position) { system::Seek(handle, position); }
std::size_t Read(Handle handle, std::span<std::uint8_t> into) { return system::Read(handle, into); }
void CloseQuietly(Handle handle) noexcept { system::CloseQuietly(handle); }
RomIoError ErrorFromHost(int hostError, const std::string& path) { return system::ErrorFromHost(hostError, path); }

std::size_t Write(Handle handle, std::span<const std::uint8_t> from) {
  testing::Count(HostCall::Write);
  return system::Write(handle, from);
}

void Flush(Handle handle) {
  testing::Count(HostCall::Flush);
  system::Flush(handle);
}

void Close(Handle handle) {
  try {
    testing::Count(HostCall::Close);
  } catch (...) {
    system::CloseQuietly(handle);
    throw;
  }
  system::Close(handle);
}

}  // namespace zelvano::host
