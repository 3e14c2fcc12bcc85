/*
 * Parses a text in one pass from left to right (spaces, sign, hexadecimal prefix, digits) and
 * throws NotAnIntegerError, naming the whole text, at the first thing that does not fit.
 */
#include "core/integer_text.h"

#include "core/message_text.h"

namespace zelvano {

NotAnIntegerError::NotAnIntegerError(std::string_view text) : ValueTextError(NotAnIntegerText(text)) {}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }

  // Catches a text with no digits at all: an empty one, "-" or "0x".
  if (i == text.size()) throw NotAnIntegerError(text);

  // Accumulate in 64 bits so that the range checks below see the true magnitude.
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    // Trailing spaces end up here too, so "12 " is refused.
    if (digit < 0) throw NotAnIntegerError(text);
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Checked after every digit, so a long text stops before the 64-bit magnitude could wrap.
    if (magnitude > 0xFFFFFFFFull) throw NotAnIntegerError(text);
  }

  if (hex) {
    // Hexadecimal names a 32-bit pattern; the sign negates that pattern.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // "-$1" gives 0xFFFFFFFF, which is -1, and "-$ffffffff" gives 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
  const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  if (magnitude > limit) throw NotAnIntegerError(text);
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

}  // namespace zelvano
