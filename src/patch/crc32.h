#pragma once

#include "patch/patch_error.h"

namespace zelvano::patch {

// The CRC-32 of `bytes`, as BPS and zip use it: zlib's, where the build has zlib.
std::uint32_t Crc32(ByteView bytes);

// The same CRC-32 from a table of our own, for builds with no zlib (WebAssembly: Debian has no
// zlib built for it); tested against zlib's.
std::uint32_t Crc32ByTable(ByteView bytes);

// Continues Crc32ByTable over `bytes` from the CRC-32 of what came before (0 for nothing), so a
// large file can be summed a piece at a time.
std::uint32_t Crc32ByTable(ByteView bytes, std::uint32_t previous);

}  // namespace zelvano::patch
