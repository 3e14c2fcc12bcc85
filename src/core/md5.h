#pragma once

// MD5, the third digest dump databases quote beside the CRC-32 and SHA-1. Our own small
// implementation, for the reason sha1.h gives.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/message_blocks.h"

namespace zelvano {

// An MD5 fed piece by piece, so a large file need not be held whole.
class Md5 {
public:
  Md5();

  // Adds `bytes` to the message.
  void Update(std::span<const std::uint8_t> bytes);

  // The 16-byte digest of everything added; the object is spent afterwards.
  std::array<std::uint8_t, 16> Digest();

private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_;
  MessageBlocks blocks_;
};

// The digest as 32 lower-case hexadecimal digits, as dump lists write it.
std::string Md5Hex(const std::array<std::uint8_t, 16>& digest);

}  // namespace zelvano
