#pragma once

#include <cstdint>
#include <span>

namespace zelvano {

// The CRC-32 of `bytes`, as BPS and zip use it: zlib's, where the build has zlib.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The same CRC-32 from a table of our own, for builds with no zlib (WebAssembly: Debian has no
// zlib built for it); tested against zlib's.
std::uint32_t Crc32ByTable(std::span<const std::uint8_t> bytes);

// Continues Crc32ByTable over `bytes` from the CRC-32 of what came before (0 for nothing), so a
// large file can be summed a piece at a time.
std::uint32_t Crc32ByTable(std::span<const std::uint8_t> bytes, std::uint32_t previous);

}  // namespace zelvano
