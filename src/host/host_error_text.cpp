/*
 * Builds the wording of file failures as plain strings, without asking the host anything. Paths go
 * through ShownName, so control characters in them arrive escaped; device names and reasons are
 * inserted as given, so callers must pass text fit to show.
 */
#include "host/host_error_text.h"

#include "host/escaped_text.h"

namespace zelvano {

std::string FileErrorText(RomIoErrorKind kind, int hostError) {
  switch (kind) {
    case RomIoErrorKind::FileNotFound:
      return "File not found";
    case RomIoErrorKind::InvalidFilename:
      return "Invalid filename";
    case RomIoErrorKind::TooManyOpenFiles:
      return "Too many open files";
    case RomIoErrorKind::AccessDenied:
      return "File access denied";
    case RomIoErrorKind::ReadBeyondEnd:
      return "Read beyond end of file";
    case RomIoErrorKind::DiskFull:
      return "Disk full";
    // Leaves the switch for the numbered text below, the one case that uses hostError: 5 gives
    // "I/O error 5".
    case RomIoErrorKind::HostError:
      break;
  }
  return "I/O error " + std::to_string(hostError);
}

std::string NotAFileText(std::string_view path, NodeKind node) {
  // The socket wording is the starting value, so `what` is set on every path and the Socket case
  // merely breaks.
  const char* what = "a socket";
  switch (node) {
    case NodeKind::Folder:
      what = "a folder";
      break;
    case NodeKind::Fifo:
      what = "a pipe (a FIFO)";
      break;
    case NodeKind::Device:
      what = "a device";
      break;
    case NodeKind::Socket:
      break;
  }
  return ShownName(path) + " is " + what + ", not a file";
}

std::string DeviceNameText(std::string_view path, std::string_view device) {
  // The view is copied into a string because std::string's + has not taken a string_view before
  // C++26.
  return ShownName(path) + " is the Windows device " + std::string(device) + ", not a file; name another file";
}

std::string DeviceNotWrittenText(std::string_view path, std::string_view device, std::string_view reason) {
  return ShownName(path) + " is the Windows device " + std::string(device) +
         " and cannot be written: " + std::string(reason);
}

}  // namespace zelvano
