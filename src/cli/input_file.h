#pragma once

// The files a command reads its values from, "-" for standard input, and the limits that hold
// for every input whatever its contents.

#include <cstddef>
#include <string>

#include "host_file.h"

namespace zelvano::cli {

// A team table is a few KB in any format; past this an input is refused before it is read.
inline constexpr std::size_t kInputLimit = std::size_t{16} << 20;

// No line of a team table comes near this; a longer one is refused before it is gathered.
inline constexpr std::size_t kLineLimit = 4096;

// A team table nests five deep in JSON; deeper input is refused as it is met.
inline constexpr std::size_t kNestingLimit = 16;

// How messages name standard input.
inline constexpr const char* kStandardInputName = "standard input";

// The name messages use for the input `path`: itself, or "standard input" for "-".
std::string InputName(const std::string& path);

// Every byte of the input `path` ("-": standard input), a file read through `host`; throws
// DataError past kInputLimit.
std::string ReadInputFile(const std::string& path, Host& host);

// Throws DataError "<name>: larger than 16 MiB, too large for a team table".
[[noreturn]] void RefuseOversizedInput(const std::string& name);

// Throws DataError "<name>:<line>: longer than 4096 bytes".
[[noreturn]] void RefuseLongLine(const std::string& name, int line);

}  // namespace zelvano::cli
