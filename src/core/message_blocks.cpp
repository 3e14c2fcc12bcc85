/*
 * Turns digest bytes into text, high half of each byte first, so 0x0A becomes "0a".
 */
#include "core/message_blocks.h"

namespace zelvano {

std::string DigestHex(std::span<const std::uint8_t> digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace zelvano
