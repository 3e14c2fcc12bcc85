#pragma once

// The checksum a patch's readme says its ROM has (a CRC-32 or a SHA-1), and the check that a ROM
// is that dump: either the whole file or the data after its header may be what the readme quotes.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvano {

struct ExpectedChecksum {
  enum class Kind { Crc32, Sha1 };
  Kind kind;
  std::string digits;  // upper case for a CRC-32, lower case for a SHA-1, as dump lists write them
};

// `text` read as a CRC-32 (8 hexadecimal digits) or a SHA-1 (40), in either case; nothing when it
// is neither.
std::optional<ExpectedChecksum> ReadExpectedChecksum(std::string_view text);

// "'<text>' is neither a CRC-32 (8 hexadecimal digits) nor a SHA-1 (40)", the text as given.
std::string NotAChecksumText(std::string_view text);

// A ROM that is not the dump expected; what() is the message, without its final period.
class ChecksumMismatchError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws ChecksumMismatchError, saying the ROM's own checksums of that kind (of the file, and of
// the data after its header when `headered`), unless the whole of `rom` or, when `headered`,
// its data after the 16-byte header has the checksum `expected`. `name` names the ROM.
void CheckExpectedChecksum(std::string_view name, std::span<const std::uint8_t> rom, bool headered,
                           const ExpectedChecksum& expected);

}  // namespace zelvano
