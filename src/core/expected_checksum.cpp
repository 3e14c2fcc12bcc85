/*
 * Reads the checksum a user expects and compares a ROM's own CRC-32 or SHA-1 with it as text.
 * ReadExpectedChecksum settles the kind and the letter case, and CheckExpectedChecksum relies on
 * both: its comparison is exact, so digits in the other case would never match.
 */
#include "core/expected_checksum.h"

#include <algorithm>
#include <cctype>

#include "core/crc32.h"
#include "core/hex.h"
#include "core/sha1.h"
#include "core/team_table_file.h"

namespace zelvano {

namespace {

std::string ChecksumOf(std::span<const std::uint8_t> bytes, ExpectedChecksum::Kind kind) {
  if (kind == ExpectedChecksum::Kind::Crc32) return CrcText(Crc32(bytes));
  Sha1 sha1;
  sha1.Update(bytes);
  return Sha1Hex(sha1.Digest());
}

}  // namespace

std::optional<ExpectedChecksum> ReadExpectedChecksum(std::string_view text) {
  // The length alone picks the kind later, so any other length must be turned away here.
  if (text.size() != 8 && text.size() != 40) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  ExpectedChecksum expected{text.size() == 8 ? ExpectedChecksum::Kind::Crc32 : ExpectedChecksum::Kind::Sha1,
                            std::string(text)};
  // "f8def409" becomes "F8DEF409", the form CrcText writes.
  for (char& c : expected.digits)
    c = static_cast<char>(expected.kind == ExpectedChecksum::Kind::Crc32 ? std::toupper(static_cast<unsigned char>(c))
                                                                         : std::tolower(static_cast<unsigned char>(c)));
  return expected;
}

std::string NotAChecksumText(std::string_view text) {
  return "'" + std::string(text) + "' is neither a CRC-32 (8 hexadecimal digits) nor a SHA-1 (40)";
}

void CheckExpectedChecksum(std::string_view name, std::span<const std::uint8_t> rom, bool headered,
                           const ExpectedChecksum& expected) {
  const std::string file = ChecksumOf(rom, expected.kind);
  if (file == expected.digits) return;
  // The size test keeps subspan within the ROM, since an offset past its end is undefined. A file
  // of just 16 bytes passes and has the checksum of empty data.
  const bool hasData = headered && rom.size() >= static_cast<std::size_t>(kInesHeaderSize);
  const std::string data = hasData ? ChecksumOf(rom.subspan(kInesHeaderSize), expected.kind) : "";
  if (hasData && data == expected.digits) return;
  const std::string kind = expected.kind == ExpectedChecksum::Kind::Crc32 ? "CRC-32" : "SHA-1";
  throw ChecksumMismatchError(
      std::string(name) + " is not the ROM expected (" + kind + " " + expected.digits + "): its " + kind + " is " +
      file + (hasData ? " for the whole file, " + data + " for the data after its 16-byte header" : ""));
}

}  // namespace zelvano
