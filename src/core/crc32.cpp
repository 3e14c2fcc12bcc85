#include "core/crc32.h"

#include <algorithm>
#include <array>

#ifdef ZELVANO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace zelvano {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32ByTable(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
  std::uint32_t crc = previous ^ 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32ByTable(std::span<const std::uint8_t> bytes) { return Crc32ByTable(bytes, 0); }

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
#ifdef ZELVANO_HAVE_ZLIB
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB a call.
  for (std::size_t at = 0; at < bytes.size();) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = ::crc32(crc, bytes.data() + at, chunk);
    at += chunk;
  }
  return static_cast<std::uint32_t>(crc);
#else
  return Crc32ByTable(bytes);
#endif
}

}  // namespace zelvano
