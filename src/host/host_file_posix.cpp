#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/host_file.h"
#include "host/standard_host_calls.h"

namespace zelvano {

namespace {

// ENOENT names the file when its folder exists, and the path when it does not.
bool FolderOfPathExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

RomIoError host::ErrorFromHost(int hostError, const std::string& path) {
  switch (hostError) {
    case ENOENT:
      return RomIoError::Known(FolderOfPathExists(path) ? RomIoError::kFileNotFound : RomIoError::kInvalidFilename);
    case ENOTDIR:
    case ENAMETOOLONG:
      return RomIoError::Known(RomIoError::kInvalidFilename);
    case EMFILE:
    case ENFILE:
      return RomIoError::Known(RomIoError::kTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return RomIoError::Known(RomIoError::kAccessDenied);
    case ENOSPC:
    case EDQUOT:
      return RomIoError::Known(RomIoError::kDiskFull);
    default:
      return RomIoError::Other(hostError);
  }
}

namespace {

using host::ErrorFromHost;
using host::Handle;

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

// What a mode that is no regular file's names: a folder, a FIFO, a device or a socket.
NodeKind NodeOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return NodeKind::Folder;
  if (S_ISFIFO(mode)) return NodeKind::Fifo;
  if (S_ISSOCK(mode)) return NodeKind::Socket;
  return NodeKind::Device;
}

// The failure of opening `path` as a regular file with `error`: a path that names something else
// says what it names (a FIFO without a reader and a socket refuse the open with ENXIO, a folder
// opened for writing with EISDIR).
RomIoError OpenFailure(int error, const std::string& path) {
  struct stat info {};
  if ((error == ENXIO || error == EISDIR) && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return RomIoError::NotAFile(NodeOfMode(info.st_mode));
  if (error == ENXIO) return RomIoError::Known(RomIoError::kAccessDenied);
  return ErrorFromHost(error, path);
}

// The descriptor that a name such as /dev/stdout or /proc/self/fd/3 stands for, or -1.
int OwnStreamDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    const std::string number = path.substr(std::strlen(folder));
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(number.c_str());
  }
  return -1;
}

// The host of a POSIX system.
class PosixHost final : public Host {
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

Handle PosixHost::Open(const std::string& path, host::Access access) {
  // Without O_NONBLOCK a FIFO would block the open until a peer came; the kind is checked next.
  const int mode = access == host::Access::Read ? O_RDONLY : access == host::Access::Write ? O_WRONLY : O_RDWR;
  const int flags = mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  // A FIFO with no reader refuses a non-blocking open for writing with ENXIO; it is no ROM either.
  if (fd < 0) throw OpenFailure(errno, path);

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
    throw RomIoError::NotAFile(NodeOfMode(info.st_mode));
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    throw ErrorFromHost(error, path);
  }
  return fd;
}

Handle PosixHost::CreateNew(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw ErrorFromHost(errno, path);
  return fd;
}

Handle PosixHost::OpenWriteThrough(const std::string& path) {
  // The process's own stream is written where it already goes, at its own position: reopening
  // /dev/stdout would start a file it is redirected to from the front.
  const int own = OwnStreamDescriptor(path);
  int fd = -1;
  if (own >= 0) {
    fd = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) throw ErrorFromHost(errno == EBADF ? EACCES : errno, path);
    return fd;
  }
  // A FIFO waits here for its reader, as a shell's redirection would.
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw ErrorFromHost(errno, path);
  return fd;
}

Handle PosixHost::OpenReadThrough(const std::string& path) {
  // A shell's <(...) names a descriptor this process already holds: read it where it stands.
  const int own = OwnStreamDescriptor(path);
  int fd = -1;
  if (own >= 0) {
    fd = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) throw ErrorFromHost(errno == EBADF ? EACCES : errno, path);
  } else {
    // A FIFO waits here for its writer, as a shell's redirection would.
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw ErrorFromHost(errno, path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw ErrorFromHost(error, path);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw RomIoError::NotAFile(NodeKind::Folder);
  }
  return fd;
}

bool PosixHost::TryLock(Handle handle) {
#ifdef F_OFD_SETLK
  // An open-file-description lock: held by this handle alone, and on NFS seen by other machines.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int result = -1;
  do {
    result = ::fcntl(ToFd(handle), F_OFD_SETLK, &lock);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  if (errno != EINVAL) throw ErrorFromHost(errno);
    // A kernel without OFD locks: flock is also held by the open file, not the process.
#endif
  int locked = -1;
  do {
    locked = ::flock(ToFd(handle), LOCK_EX | LOCK_NB);
  } while (locked < 0 && errno == EINTR);
  if (locked == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  throw ErrorFromHost(errno);
}

std::int64_t PosixHost::Size(Handle handle) {
  struct stat info {};
  if (::fstat(ToFd(handle), &info) != 0) throw ErrorFromHost(errno);
  return static_cast<std::int64_t>(info.st_size);
}

void PosixHost::Seek(Handle handle, std::int64_t position) {
  if (::lseek(ToFd(handle), static_cast<off_t>(position), SEEK_SET) < 0) throw ErrorFromHost(errno);
}

std::size_t PosixHost::Read(Handle handle, std::span<std::uint8_t> into) {
  return Transfer(into.size(),
                  [&](std::size_t done) { return ::read(ToFd(handle), into.data() + done, into.size() - done); });
}

std::size_t PosixHost::ReadSome(Handle handle, std::span<std::uint8_t> into) {
  ssize_t got = -1;
  do {
    got = ::read(ToFd(handle), into.data(), into.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw ErrorFromHost(errno);
  return static_cast<std::size_t>(got);
}

std::size_t PosixHost::Write(Handle handle, std::span<const std::uint8_t> from) {
  return Transfer(from.size(),
                  [&](std::size_t done) { return ::write(ToFd(handle), from.data() + done, from.size() - done); });
}

void PosixHost::Flush(Handle handle) {
  // EINVAL: a pipe, a terminal or a device with no storage behind it.
  if (::fsync(ToFd(handle)) != 0 && errno != EINVAL && errno != ENOTSUP) throw ErrorFromHost(errno);
}

void PosixHost::Close(Handle handle) {
  // The descriptor is gone even when close reports an error, so it is never retried.
  if (::close(ToFd(handle)) != 0 && errno != EINTR) throw ErrorFromHost(errno);
}

void PosixHost::CloseQuietly(Handle handle) noexcept { ::close(ToFd(handle)); }

void PosixHost::CopyPermissions(const std::string& path, Handle to) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw ErrorFromHost(errno, path);
  if (::fchmod(ToFd(to), info.st_mode & 07777) != 0) throw ErrorFromHost(errno, path);
}

void PosixHost::Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw ErrorFromHost(errno, to);
    return;
  }
  // Refused where the name exists, so nothing is ever replaced by accident: in one call where the
  // file system takes the flag, else by link(), which refuses an existing name too.
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) throw ErrorFromHost(errno, to);
#endif
  if (::link(from.c_str(), to.c_str()) != 0) throw ErrorFromHost(errno, to);
  ::unlink(from.c_str());
}

void PosixHost::RemoveQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

bool PosixHost::Exists(const std::string& path) { return host::standard::Exists(path); }

std::optional<host::Identity> PosixHost::IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return host::Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

host::Kind PosixHost::KindOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Only a name that is not there is missing; one whose folder is a file cannot be made either.
  if (error) return error == std::errc::no_such_file_or_directory ? host::Kind::Missing : host::Kind::Other;
  return std::filesystem::is_regular_file(status) ? host::Kind::Regular : host::Kind::Other;
}

std::string PosixHost::FollowLinks(const std::string& path) {
  std::string current = path;
  // As many links as the kernel itself follows before it gives up with ELOOP.
  for (int hop = 0; hop < 40; ++hop) {
    if (IsOwnStream(current)) return current;
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return current;
    target.resize(static_cast<std::size_t>(length));
    const auto slash = current.find_last_of('/');
    current = target.starts_with('/') || slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
  }
  throw ErrorFromHost(ELOOP, path);
}

bool PosixHost::IsOwnStream(const std::string& path) { return OwnStreamDescriptor(path) >= 0; }

std::optional<host::Identity> PosixHost::StandardOutputFile() {
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return host::Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::vector<std::string> PosixHost::NamesIn(const std::string& folder) { return host::standard::NamesIn(folder); }

long PosixHost::ProcessId() { return static_cast<long>(::getpid()); }

bool PosixHost::ProcessRunning(long id) { return id > 0 && (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM); }

}  // namespace

Host& SystemHost() {
  static PosixHost system;
  return system;
}

namespace {

constexpr int kDeferredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

host::DeferredInterrupts::DeferredInterrupts() {
  static_assert(sizeof(sigset_t) <= sizeof saved_);
  sigset_t deferred;
  sigemptyset(&deferred);
  for (const int signal : kDeferredSignals) sigaddset(&deferred, signal);
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &deferred, &previous);
  std::memcpy(saved_, &previous, sizeof previous);
}

host::DeferredInterrupts::~DeferredInterrupts() {
  // Held, the signals stay blocked: one that came is dropped when the process exits.
  if (held_) return;
  sigset_t previous;
  std::memcpy(&previous, saved_, sizeof previous);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool host::DeferredInterrupts::Pending() const {
  sigset_t pending;
  sigemptyset(&pending);
  if (::sigpending(&pending) != 0) return false;
  for (const int signal : kDeferredSignals)
    if (sigismember(&pending, signal) == 1) return true;
  return false;
}

}  // namespace zelvano
