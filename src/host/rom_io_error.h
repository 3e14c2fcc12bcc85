#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace zelvano {

// What went wrong in a file step. A host's own error number travels only with `HostError`, so
// no number of the host can read as one of the other kinds.
enum class RomIoErrorKind {
  FileNotFound,
  InvalidFilename,
  TooManyOpenFiles,
  AccessDenied,
  ReadBeyondEnd,
  DiskFull,
  HostError,
};

// What a path names when it is no regular file, as the host tells it.
enum class NodeKind { Folder, Fifo, Device, Socket };

// The failure of one file step: its kind and its fixed message (host_error_text.h), and the file
// it concerns once a step that knows the file's name has passed it on. what() is the message
// alone, as the window shows it; a front end that names files puts path() before it.
class RomIoError : public std::runtime_error {
public:
  // Short names for the kinds with a message of their own.
  static constexpr RomIoErrorKind kFileNotFound = RomIoErrorKind::FileNotFound;
  static constexpr RomIoErrorKind kInvalidFilename = RomIoErrorKind::InvalidFilename;
  static constexpr RomIoErrorKind kTooManyOpenFiles = RomIoErrorKind::TooManyOpenFiles;
  static constexpr RomIoErrorKind kAccessDenied = RomIoErrorKind::AccessDenied;
  static constexpr RomIoErrorKind kReadBeyondEnd = RomIoErrorKind::ReadBeyondEnd;
  static constexpr RomIoErrorKind kDiskFull = RomIoErrorKind::DiskFull;

  // A failure of one of the kinds with a message of their own (not HostError).
  static RomIoError Known(RomIoErrorKind kind);

  // A host error with no message of its own: "I/O error <hostError>".
  static RomIoError Other(int hostError);

  // A path that names no regular file where one was wanted (a folder, a FIFO, a device): access
  // denied, with its text (the window's), and the node it is, for a front end that names it.
  static RomIoError NotAFile(NodeKind node);

  RomIoErrorKind kind() const noexcept { return kind_; }

  // The host's error number of a HostError; 0 for the other kinds.
  int hostError() const noexcept { return hostError_; }

  // What the path names, when the failure is that it names no regular file.
  std::optional<NodeKind> node() const noexcept { return node_; }

  // The file the failure concerns, as messages name it; empty until a step names it.
  const std::string& path() const noexcept { return path_; }

  // Names `path` as the file, unless one is named already (the innermost step knows best).
  void NameIfUnnamed(const std::string& path);

private:
  RomIoError(RomIoErrorKind kind, int hostError);
  RomIoErrorKind kind_;
  int hostError_;
  std::optional<NodeKind> node_;
  std::string path_;
};

// Runs `step`; a RomIoError it throws leaves naming `path` unless it names a file already.
template <typename Step>
decltype(auto) OnFile(const std::string& path, Step&& step) {
  try {
    return step();
  } catch (RomIoError& error) {
    error.NameIfUnnamed(path);
    throw;
  }
}

}  // namespace zelvano
