#pragma once

#include <cstdint>
#include <string>

namespace zelvano::patch {

// An offset as messages show it: "0x1AC85".
std::string Hex(std::uint64_t value);

}  // namespace zelvano::patch
