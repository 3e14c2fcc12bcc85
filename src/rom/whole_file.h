#pragma once

// Whole files that are not edited in place: inputs read at once, and new files written so that
// they appear whole or not at all.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelvano {

using ByteString = std::vector<std::uint8_t>;

// Every byte of the regular file at `path`.
ByteString ReadWholeFile(const std::string& path);

// True when something has the name `path`.
bool PathExists(const std::string& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it to `path`,
// so that `path` is either whole or as it was. Without `replace` an existing `path` is refused
// by the rename itself and left untouched.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool replace);

}  // namespace zelvano
