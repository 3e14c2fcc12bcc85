/*
 * Formats numbers as upper-case hexadecimal text in fixed buffers.
 */
#include "core/hex.h"

#include <cstdio>

namespace zelvano {

std::string Hex(std::uint64_t value) {
  // Sixteen digits, "0x" and the terminator take 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string CrcText(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
  return text;
}

}  // namespace zelvano
