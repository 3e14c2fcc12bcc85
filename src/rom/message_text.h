#pragma once

// Every text the core puts in front of a user, and the one rule for how a message ends, so that
// the window, the command line and the page word each failure alike.

#include <string>
#include <string_view>

#include "rom_io_error.h"

namespace zelvano {

// A message as shown: "." is added unless the text is empty or its last character sorts at or
// before "." (bytes compared unsigned, so a text ending in any non-ASCII character gets one).
std::string WithFinalPeriod(std::string message);

// "File not found", "Invalid filename", "Too many open files", "File access denied", "Read beyond
// end of file", "Disk full", or "I/O error <hostError>" for a HostError.
std::string FileErrorText(RomIoErrorKind kind, int hostError);

// "'<text>' is not a valid integer value".
std::string NotAnIntegerText(std::string_view text);

// "<value> is not in 0 to 255", the value as it was written.
std::string NotAValueText(std::string_view value);

// "Nothing saved: the values shown were not read from <team> in this ROM".
std::string NotShownTeamText(std::string_view team);

}  // namespace zelvano
