#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system_host.h"

namespace zelvano::host::system {

namespace {

// ENOENT names the file when its folder exists, and the path when it does not.
bool FolderOfPathExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int ToFd(Handle handle) { return static_cast<int>(handle); }

// Repeats a read or write call until `size` bytes have moved or the host moves no more; a
// refused call fails with the host's own error.
template <typename Call>
std::size_t Transfer(std::size_t size, Call call) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t moved = call(done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) throw ErrorFromHost(errno);
    if (moved == 0) break;
    done += static_cast<std::size_t>(moved);
  }
  return done;
}

}  // namespace

RomIoError ErrorFromHost(int hostError, const std::string& path) {
  switch (hostError) {
    case ENOENT:
      return RomIoError::Known(FolderOfPathExists(path) ? RomIoError::kFileNotFound
                                                        : RomIoError::kInvalidFilename);
    case ENOTDIR:
    case ENAMETOOLONG: return RomIoError::Known(RomIoError::kInvalidFilename);
    case EMFILE:
    case ENFILE: return RomIoError::Known(RomIoError::kTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return RomIoError::Known(RomIoError::kAccessDenied);
    case ENOSPC:
    case EDQUOT: return RomIoError::Known(RomIoError::kDiskFull);
    default: return RomIoError::Other(hostError);
  }
}

Handle Open(const std::string& path, Access access) {
  // Without O_NONBLOCK a FIFO would block the open until a peer came; the kind is checked next.
  const int flags = (access == Access::Read ? O_RDONLY : O_WRONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  // A FIFO with no reader refuses a non-blocking open for writing with ENXIO; it is no ROM either.
  if (fd < 0 && errno == ENXIO) throw RomIoError::Known(RomIoError::kAccessDenied);
  if (fd < 0) throw ErrorFromHost(errno, path);

  // A ROM is a regular file: POSIX lets a folder be opened for reading, and a FIFO or device
  // would block or stream endlessly.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw ErrorFromHost(error, path);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw RomIoError::Known(RomIoError::kAccessDenied);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    throw ErrorFromHost(error, path);
  }
  return fd;
}

Handle CreateNew(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw ErrorFromHost(errno, path);
  return fd;
}

std::int64_t Size(Handle handle) {
  struct stat info {};
  if (::fstat(ToFd(handle), &info) != 0) throw ErrorFromHost(errno);
  return static_cast<std::int64_t>(info.st_size);
}

void Flush(Handle handle) {
  if (::fsync(ToFd(handle)) != 0) throw ErrorFromHost(errno);
}

void Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw ErrorFromHost(errno, to);
    return;
  }
  // link() refuses an existing name, so nothing is ever replaced by accident.
  if (::link(from.c_str(), to.c_str()) != 0) throw ErrorFromHost(errno, to);
  ::unlink(from.c_str());
}

void RemoveQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void Seek(Handle handle, std::int64_t position) {
  if (::lseek(ToFd(handle), static_cast<off_t>(position), SEEK_SET) < 0) throw ErrorFromHost(errno);
}

std::size_t Read(Handle handle, std::span<std::uint8_t> into) {
  return Transfer(into.size(), [&](std::size_t done) {
    return ::read(ToFd(handle), into.data() + done, into.size() - done);
  });
}

std::size_t Write(Handle handle, std::span<const std::uint8_t> from) {
  return Transfer(from.size(), [&](std::size_t done) {
    return ::write(ToFd(handle), from.data() + done, from.size() - done);
  });
}

void Close(Handle handle) {
  // The descriptor is gone even when close reports an error, so it is never retried.
  if (::close(ToFd(handle)) != 0 && errno != EINTR) throw ErrorFromHost(errno);
}

void CloseQuietly(Handle handle) noexcept { ::close(ToFd(handle)); }

}  // namespace zelvano::host::system
