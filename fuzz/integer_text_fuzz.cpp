// Any text either parses or is refused with NotAnIntegerError; what parses prints back to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/integer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::int32_t value = zelvano::ParseInteger(text);
    if (zelvano::ParseInteger(zelvano::DecimalText(value)) != value) std::abort();
  } catch (const zelvano::NotAnIntegerError&) {}
  return 0;
}
