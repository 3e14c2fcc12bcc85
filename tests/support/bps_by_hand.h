#pragma once

// BPS patches written out by hand from the format's rules, apart from the library's writer, so
// that tests can use every action and damage any part.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace zelvano::testing {

using PatchBytes = std::vector<std::uint8_t>;

inline void Number(PatchBytes& out, std::uint64_t value) {
  while (true) {
    const std::uint8_t x = value & 0x7F;
    value >>= 7;
    if (value == 0) {
      out.push_back(0x80 | x);
      break;
    }
    out.push_back(x);
    value--;
  }
}

inline void Crc(PatchBytes& out, const PatchBytes& of) {
  const auto crc = static_cast<std::uint32_t>(::crc32(0, of.data(), static_cast<uInt>(of.size())));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

// One action's word: 0 SourceRead, 1 TargetRead, 2 SourceCopy, 3 TargetCopy.
inline PatchBytes Action(std::uint64_t kind, std::uint64_t length) {
  PatchBytes out;
  Number(out, kind | ((length - 1) << 2));
  return out;
}

// A copy's signed move of its cursor.
inline PatchBytes Offset(std::int64_t relative) {
  PatchBytes out;
  Number(out, (relative < 0 ? 1 : 0) | (static_cast<std::uint64_t>(relative < 0 ? -relative : relative) << 1));
  return out;
}

// A patch from its actions, with its sizes and its three checksums.
inline PatchBytes Bps(const PatchBytes& source, const PatchBytes& target, const PatchBytes& actions) {
  PatchBytes patch{'B', 'P', 'S', '1'};
  Number(patch, source.size());
  Number(patch, target.size());
  Number(patch, 0);
  patch.insert(patch.end(), actions.begin(), actions.end());
  Crc(patch, source);
  Crc(patch, target);
  Crc(patch, patch);
  return patch;
}

}  // namespace zelvano::testing
