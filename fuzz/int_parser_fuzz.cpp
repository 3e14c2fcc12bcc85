// Any text either parses or is refused with ConvertError; what parses prints back to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "int_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::int32_t value = zelvano::StrToInt(text);
    if (zelvano::StrToInt(zelvano::IntToStr(value)) != value) std::abort();
  } catch (const zelvano::ConvertError&) {}
  return 0;
}
