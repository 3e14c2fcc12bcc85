#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvano {

// A text that cannot be turned into a value; what() says why, naming the text.
class ValueTextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text that the integer parser refuses; what() is "'<text>' is not a valid integer value".
class NotAnIntegerError : public ValueTextError {
public:
  explicit NotAnIntegerError(std::string_view text);
};

// Reads optional leading spaces, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Decimal must fit 32 signed bits, hexadecimal 32 bits
// (so "$ffffffff" is -1). Throws NotAnIntegerError for anything else, the empty text included.
std::int32_t ParseInteger(std::string_view text);

// Plain decimal, no leading zeros, "-" for negatives.
std::string DecimalText(std::int64_t value);

}  // namespace zelvano
