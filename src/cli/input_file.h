#pragma once

// The files a command reads its values from, "-" for standard input, and the limits that hold
// for every input whatever its contents.

#include <cstddef>
#include <string>

#include "host/host_file.h"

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

// The text of the input `path` as UTF-8 (InputText): "-" is standard input, a pipe or a device
// is read to its end, any other file by its size, each through `host`; throws DataError past
// kInputLimit bytes.
std::string ReadInputFile(const std::string& path, Host& host);

// `bytes` as UTF-8 text: UTF-16 after its byte-order mark is converted, UTF-32 refused by name,
// anything else kept as it is (a UTF-8 mark is the readers' to skip). Errors name `name`.
std::string InputText(std::string bytes, const std::string& name);

// Throws DataError "<name>: larger than 16 MiB, too large for a team table".
[[noreturn]] void RefuseOversizedInput(const std::string& name);

// Throws DataError "<name>:<line>: longer than 4096 bytes".
[[noreturn]] void RefuseLongLine(const std::string& name, int line);

}  // namespace zelvano::cli
