#pragma once

#include <cstdint>
#include <span>

namespace zelvano {

// The CRC-32 of `bytes`, as BPS, zip, gzip and dump lists use it: zlib's.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Continues the CRC-32 over `bytes` from that of what came before (0 for nothing), so a large
// file can be summed a piece at a time.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous);

}  // namespace zelvano
