/*
 * Carries out the file operations through Win32 calls and turns their failures into RomIoError.
 * Paths come in as UTF-8 and are widened for each call that takes a name, while open files travel
 * as pointer-sized integers that are cast back to HANDLE at each use. Reading and writing share
 * one loop that gathers partial transfers. A handle given out by opening or creating stays open
 * until the caller closes it.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "system_host.h"

namespace zelvano::host::system {

namespace {

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar treats a length of zero as an error, so an empty string is answered before
  // it.
  if (utf8.empty()) return {};
  // The first call only measures. Given an explicit byte count it adds no terminator: "é.nes" is 6
  // bytes and gives 5 wide characters.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

HANDLE ToHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// Repeats a ReadFile or WriteFile call until `size` bytes have moved or the host moves no more.
template <typename Call>
std::size_t Transfer(std::size_t size, Call call) {
  std::size_t done = 0;
  while (done < size) {
    // A DWORD holds 32 bits, so a larger request is split: 5 GiB is asked for as 4,294,967,295
    // bytes and then, if all of those moved, the remaining 1,073,741,825.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, std::numeric_limits<DWORD>::max()));
    DWORD moved = 0;
    if (!call(done, chunk, &moved)) throw ErrorFromHost(static_cast<int>(::GetLastError()));
    // A successful read that moves nothing is the end of the file; stopping here gives the caller
    // a short count instead of an endless loop.
    if (moved == 0) break;
    done += moved;
  }
  return done;
}

}  // namespace

// The path goes unused because Windows has separate codes for a missing file and a missing folder.
RomIoError ErrorFromHost(int hostError, const std::string&) {
  switch (hostError) {
    case ERROR_FILE_NOT_FOUND: return RomIoError::Known(RomIoError::kFileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return RomIoError::Known(RomIoError::kInvalidFilename);
    case ERROR_TOO_MANY_OPEN_FILES: return RomIoError::Known(RomIoError::kTooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return RomIoError::Known(RomIoError::kAccessDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return RomIoError::Known(RomIoError::kDiskFull);
    // A code without a kind of its own keeps its number.
    default: return RomIoError::Other(hostError);
  }
}

Handle Open(const std::string& path, Access access) {
  // Other programs may keep reading and writing the ROM while it is open here. A folder is
  // refused with ERROR_ACCESS_DENIED, as nothing asks for backup semantics.
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), access == Access::Read ? GENERIC_READ : GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
  // A pipe or a console device is no ROM.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    // The handle is closed before the throw, since the caller never receives it.
    throw RomIoError::Known(RomIoError::kAccessDenied);
  }
  return reinterpret_cast<Handle>(handle);
}

Handle CreateNew(const std::string& path) {
  // CREATE_NEW checks for the name and creates the file in one step, so no other program can slip
  // in between. Others may read the file while it is open, but not open it for writing.
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw ErrorFromHost(static_cast<int>(::GetLastError()), path);
  return reinterpret_cast<Handle>(handle);
}

std::int64_t Size(Handle handle) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(ToHandle(handle), &size)) throw ErrorFromHost(static_cast<int>(::GetLastError()));
  return size.QuadPart;
}

void Flush(Handle handle) {
  if (!::FlushFileBuffers(ToHandle(handle))) throw ErrorFromHost(static_cast<int>(::GetLastError()));
}

void Rename(const std::string& from, const std::string& to, bool replace) {
  // Without the replace flag an existing target makes the move fail. Copying is not allowed
  // either, so a move to another volume fails instead of turning into a copy.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags))
    throw ErrorFromHost(static_cast<int>(::GetLastError()), to);
}

void RemoveQuietly(const std::string& path) noexcept { ::DeleteFileW(Wide(path).c_str()); }

bool Exists(const std::string& path) { return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Moving past the end does not lengthen the file; only a later write there does.
void Seek(Handle handle, std::int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!::SetFilePointerEx(ToHandle(handle), to, nullptr, FILE_BEGIN))
    throw ErrorFromHost(static_cast<int>(::GetLastError()));
}

std::size_t Read(Handle handle, std::span<std::uint8_t> into) {
  return Transfer(into.size(), [&](std::size_t done, DWORD chunk, DWORD* moved) {
    // `done` shifts the buffer past what has already arrived, and the file's own position advances
    // with each call.
    return ::ReadFile(ToHandle(handle), into.data() + done, chunk, moved, nullptr) != 0;
  });
}

std::size_t Write(Handle handle, std::span<const std::uint8_t> from) {
  return Transfer(from.size(), [&](std::size_t done, DWORD chunk, DWORD* moved) {
    return ::WriteFile(ToHandle(handle), from.data() + done, chunk, moved, nullptr) != 0;
  });
}

void Close(Handle handle) {
  if (!::CloseHandle(ToHandle(handle))) throw ErrorFromHost(static_cast<int>(::GetLastError()));
}

void CloseQuietly(Handle handle) noexcept { ::CloseHandle(ToHandle(handle)); }

}  // namespace zelvano::host::system
