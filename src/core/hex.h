#pragma once

#include <cstdint>
#include <string>

namespace zelvano {

// An offset as messages show it: "0x1AC85".
std::string Hex(std::uint64_t value);

// A CRC-32 as patches and dump lists show it: eight upper-case digits, "F8DEF409".
std::string CrcText(std::uint32_t crc);

}  // namespace zelvano
