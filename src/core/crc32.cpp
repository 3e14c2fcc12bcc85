/*
 * Computes a CRC-32 with zlib piece by piece, each call continuing from the last result; empty
 * input returns `previous`.
 */
#include "core/crc32.h"

#include <algorithm>

#include <zlib.h>

namespace zelvano {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
  uLong crc = previous;
  // zlib takes at most 4 GiB a call.
  for (std::size_t at = 0; at < bytes.size();) {
    // Pieces of 1 GiB fit uInt, so 2.5 GiB takes three calls.
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = ::crc32(crc, bytes.data() + at, chunk);
    at += chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) { return Crc32(bytes, 0); }

}  // namespace zelvano
