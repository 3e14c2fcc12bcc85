#pragma once

// SHA-1, the digest dump lists give beside the CRC-32 to tell one ROM from another. Our own small
// implementation, because the page cannot rely on the browser's (it exists only on secure
// origins) and Debian has no crypto library built for WebAssembly.

#include <array>
#include <cstdint>
#include <string>

#include "core/message_blocks.h"

#include <cstdint>
#include <span>

namespace zelvano {

// A SHA-1 fed piece by piece, so a large file need not be held whole.
class Sha1 {
public:
  Sha1();

  // Adds `bytes` to the message.
  void Update(std::span<const std::uint8_t> bytes);

  // The 20-byte digest of everything added; the object is spent afterwards.
  std::array<std::uint8_t, 20> Digest();

private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 5> state_;
  MessageBlocks blocks_;
};

// The digest as 40 lower-case hexadecimal digits, as dump lists write it.
std::string Sha1Hex(const std::array<std::uint8_t, 20>& digest);

}  // namespace zelvano
