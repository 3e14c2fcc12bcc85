#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "host/device_name.h"
#include "host/host_file.h"
#include "host/standard_host_calls.h"
#include "host/windows_text.h"

namespace zelvano {

RomIoError host::ErrorFromHost(int hostError, const std::string&) {
  switch (hostError) {
    case ERROR_FILE_NOT_FOUND:
      return RomIoError::Known(RomIoError::kFileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return RomIoError::Known(RomIoError::kInvalidFilename);
    case ERROR_TOO_MANY_OPEN_FILES:
      return RomIoError::Known(RomIoError::kTooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    // A console device, asked of a program that has no console, or its input asked to write.
    case ERROR_INVALID_HANDLE:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return RomIoError::Known(RomIoError::kAccessDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return RomIoError::Known(RomIoError::kDiskFull);
    default:
      return RomIoError::Other(hostError);
  }
}

namespace {

using host::ErrorFromHost;
using host::Handle;
using host::Wide;

HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// The failure of opening `path` as a file with the system's `error`: a folder, which CreateFileW
// refuses with access denied, says it is one.
RomIoError OpenFailure(DWORD error, const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RomIoError::NotAFile(NodeKind::Folder);
  return ErrorFromHost(static_cast<int>(error), path);
}

// What an open handle that is no file on a disk reaches: a pipe, or a character device.
NodeKind NodeOfType(DWORD type) { return type == FILE_TYPE_PIPE ? NodeKind::Fifo : NodeKind::Device; }

// Repeats a ReadFile or WriteFile call until `size` bytes have moved or the host moves no more.
template <typename Call>
std::size_t Transfer(std::size_t size, Call call) {
  std::size_t done = 0;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, std::numeric_limits<DWORD>::max()));
    DWORD moved = 0;
    if (!call(done, chunk, &moved)) throw ErrorFromHost(static_cast<int>(::GetLastError()));
    if (moved == 0) break;
    done += moved;
  }
  return done;
}

// A handle that reads nothing but the file's own information, links followed; INVALID_HANDLE_VALUE
// when nothing can be reached. Folders open too.
HANDLE OpenForInformation(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The host of Windows.
class Win32Host final : public Host {
public:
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
  std::optional<host::Identity> StandardOutputFile() override;
  std::vector<std::string> NamesIn(const std::string& folder) override;
  long ProcessId() override;
  bool ProcessRunning(long id) override;
};

Handle Win32Host::Open(const std::string& path, host::Access access) {
  // A device is no ROM, and opening one (a serial port, the console) is not without effect.
  if (HostDeviceOf(path)) throw RomIoError::Known(RomIoError::kAccessDenied);
  // Other programs may keep reading and writing the ROM while it is open here. A folder is
  // refused with ERROR_ACCESS_DENIED, as nothing asks for backup semantics.
  const DWORD rights = access == host::Access::Read    ? GENERIC_READ
                       : access == host::Access::Write ? GENERIC_WRITE
                                                       : GENERIC_READ | GENERIC_WRITE;
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw OpenFailure(::GetLastError(), path);
  // A pipe or a console device is no ROM.
  if (const DWORD type = ::GetFileType(handle); type != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    throw RomIoError::NotAFile(NodeOfType(type));
  }
  return reinterpret_cast<Handle>(handle);
}

Handle Win32Host::CreateNew(const std::string& path) {
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
  return reinterpret_cast<Handle>(handle);
}

Handle Win32Host::OpenWriteThrough(const std::string& path) {
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
  return reinterpret_cast<Handle>(handle);
}

Handle Win32Host::OpenReadThrough(const std::string& path) {
  // A folder is refused with ERROR_ACCESS_DENIED, as nothing asks for backup semantics.
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw OpenFailure(::GetLastError(), path);
  return reinterpret_cast<Handle>(handle);
}

bool Win32Host::TryLock(Handle handle) {
  // Windows locks are mandatory for the range they cover, so the lock covers one byte far past
  // any ROM's end: readers and the window's save never meet it, and writers that ask wait.
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  if (::LockFileEx(ToHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  throw ErrorFromHost(static_cast<int>(error));
}

std::int64_t Win32Host::Size(Handle handle) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(ToHandle(handle), &size)) throw ErrorFromHost(static_cast<int>(::GetLastError()));
  return size.QuadPart;
}

void Win32Host::Seek(Handle handle, std::int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!::SetFilePointerEx(ToHandle(handle), to, nullptr, FILE_BEGIN))
    throw ErrorFromHost(static_cast<int>(::GetLastError()));
}

std::size_t Win32Host::Read(Handle handle, std::span<std::uint8_t> into) {
  return Transfer(into.size(), [&](std::size_t done, DWORD chunk, DWORD* moved) {
    return ::ReadFile(ToHandle(handle), into.data() + done, chunk, moved, nullptr) != 0;
  });
}

std::size_t Win32Host::ReadSome(Handle handle, std::span<std::uint8_t> into) {
  DWORD moved = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(into.size(), std::numeric_limits<DWORD>::max()));
  if (!::ReadFile(ToHandle(handle), into.data(), chunk, &moved, nullptr)) {
    // A pipe whose writer has closed it has ended.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    throw ErrorFromHost(static_cast<int>(::GetLastError()));
  }
  return moved;
}

std::size_t Win32Host::Write(Handle handle, std::span<const std::uint8_t> from) {
  return Transfer(from.size(), [&](std::size_t done, DWORD chunk, DWORD* moved) {
    return ::WriteFile(ToHandle(handle), from.data() + done, chunk, moved, nullptr) != 0;
  });
}

void Win32Host::Flush(Handle handle) {
  // A console or a pipe has no disk behind it.
  if (::GetFileType(ToHandle(handle)) != FILE_TYPE_DISK) return;
  if (!::FlushFileBuffers(ToHandle(handle))) throw ErrorFromHost(static_cast<int>(::GetLastError()));
}

void Win32Host::Close(Handle handle) {
  if (!::CloseHandle(ToHandle(handle))) throw ErrorFromHost(static_cast<int>(::GetLastError()));
}

void Win32Host::CloseQuietly(Handle handle) noexcept { ::CloseHandle(ToHandle(handle)); }

// Windows' counterpart of the permission bits is the read-only attribute.
void Win32Host::CopyPermissions(const std::string& path, Handle to) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  FILE_BASIC_INFO information{};
  if (!::GetFileInformationByHandleEx(ToHandle(to), FileBasicInfo, &information, sizeof information))
    throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
  // The open handle still writes: the attribute is checked as a file is opened.
  information.FileAttributes = (information.FileAttributes & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | FILE_ATTRIBUTE_READONLY;
  if (!::SetFileInformationByHandle(ToHandle(to), FileBasicInfo, &information, sizeof information))
    throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
}

void Win32Host::Rename(const std::string& from, const std::string& to, bool replace) {
  const std::wstring source = Wide(from);
  const std::wstring target = Wide(to);
  // Windows replaces no read-only file, where POSIX replaces one as any other the folder allows:
  // its attribute is taken off for the rename (the new file carries it), and put back if the
  // rename fails.
  DWORD readOnly = 0;
  if (replace) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      if (!::SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}))
        throw ErrorFromHost(static_cast<int>(::GetLastError()), to);
      readOnly = attributes;
    }
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (::MoveFileExW(source.c_str(), target.c_str(), flags)) return;
  const DWORD error = ::GetLastError();
  if (readOnly != 0) ::SetFileAttributesW(target.c_str(), readOnly);
  throw ErrorFromHost(static_cast<int>(error), to);
}

void Win32Host::RemoveQuietly(const std::string& path) noexcept {
  // A temporary file carries the read-only attribute of the file it was to replace, and Windows
  // removes no read-only file.
  const std::wstring wide = Wide(path);
  if (!::DeleteFileW(wide.c_str()) && ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL))
    ::DeleteFileW(wide.c_str());
}

bool Win32Host::Exists(const std::string& path) { return host::standard::Exists(path); }

// Who the open file `handle` is; nothing when the system does not say.
std::optional<host::Identity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return host::Identity{information.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::optional<host::Identity> Win32Host::IdentityOf(const std::string& path) {
  const HANDLE handle = OpenForInformation(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<host::Identity> identity = IdentityOfHandle(handle);
  ::CloseHandle(handle);
  return identity;
}

// The standard library on Windows does not tell a reparse point (a link this host does not follow)
// from what it leads to, so the kind is asked of the system itself.
host::Kind Win32Host::KindOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return host::Kind::Missing;
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A rename would replace the link itself, and its target is not followed here.
    return host::Kind::Link;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return host::Kind::Other;
  }
  const HANDLE handle = OpenForInformation(path);
  if (handle == INVALID_HANDLE_VALUE) return host::Kind::Other;
  const DWORD type = ::GetFileType(handle);
  ::CloseHandle(handle);
  return type == FILE_TYPE_DISK && attributes != INVALID_FILE_ATTRIBUTES ? host::Kind::Regular : host::Kind::Other;
}

std::string Win32Host::FollowLinks(const std::string& path) { return path; }

bool Win32Host::IsOwnStream(const std::string&) { return false; }

std::optional<host::Identity> Win32Host::StandardOutputFile() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE || ::GetFileType(output) != FILE_TYPE_DISK)
    return std::nullopt;
  return IdentityOfHandle(output);
}

std::vector<std::string> Win32Host::NamesIn(const std::string& folder) { return host::standard::NamesIn(folder); }

long Win32Host::ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool Win32Host::ProcessRunning(long id) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

}  // namespace

Host& SystemHost() {
  static Win32Host system;
  return system;
}

// Ctrl+C ends a console program from a thread of its own; deferring it is not done here.
host::DeferredInterrupts::DeferredInterrupts() : saved_{} {}
host::DeferredInterrupts::~DeferredInterrupts() = default;
bool host::DeferredInterrupts::Pending() const { return false; }

}  // namespace zelvano
