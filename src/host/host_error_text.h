#pragma once

// The texts of the host's own failures, which core/message_text.h passes on with the rest, so a
// file step is worded alike in every front end.

#include <string>
#include <string_view>

#include "host/rom_io_error.h"

namespace zelvano {

// "File not found", "Invalid filename", "Too many open files", "File access denied", "Read beyond
// end of file", "Disk full", or "I/O error <hostError>" for a HostError.
std::string FileErrorText(RomIoErrorKind kind, int hostError);

// "<path> is a folder, not a file" (a FIFO, a device, a socket): a path that names no regular file,
// as a front end that names files says it.
std::string NotAFileText(std::string_view path, NodeKind node);

// "<path> is the Windows device <device>, not a file; name another file": an output named as a
// device with an extension (nul.csv), which Windows would take for the device.
std::string DeviceNameText(std::string_view path, std::string_view device);

// "<path> is the Windows device <device> and cannot be written: <reason>".
std::string DeviceNotWrittenText(std::string_view path, std::string_view device, std::string_view reason);

}  // namespace zelvano
