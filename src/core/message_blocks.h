#pragma once

// What MD5 and SHA-1 share: a message gathered into 64-byte blocks, and the padding that ends it
// with its length in bits.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace zelvano {

class MessageBlocks {
public:
  // Adds `bytes` to the message, handing each block it fills to `block(const std::uint8_t*)`.
  template <typename Block>
  void Update(std::span<const std::uint8_t> bytes, Block&& block) {
    length_ += bytes.size();
    std::size_t at = 0;
    if (pendingSize_ > 0) {
      const std::size_t take = std::min(bytes.size(), pending_.size() - pendingSize_);
      std::memcpy(pending_.data() + pendingSize_, bytes.data(), take);
      pendingSize_ += take;
      at = take;
      if (pendingSize_ < pending_.size()) return;
      block(pending_.data());
      pendingSize_ = 0;
    }
    for (; bytes.size() - at >= 64; at += 64) block(bytes.data() + at);
    std::memcpy(pending_.data(), bytes.data() + at, bytes.size() - at);
    pendingSize_ = bytes.size() - at;
  }

  // Pads the message with 0x80 and zeros to 56 bytes past a block boundary, then its length in
  // bits, high byte first when `bigEndian` (SHA-1) or low byte first (MD5), handing out the last
  // blocks. The message is spent afterwards.
  template <typename Block>
  void Finish(bool bigEndian, Block&& block) {
    const std::uint64_t bits = length_ * 8;
    std::array<std::uint8_t, 72> tail{};
    tail[0] = 0x80;
    const std::size_t padding = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
    for (int i = 0; i < 8; ++i)
      tail[padding + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (bigEndian ? 56 - 8 * i : 8 * i));
    Update(std::span<const std::uint8_t>(tail.data(), padding + 8), block);
  }

private:
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;
};

// A digest as dump lists write it: two lower-case hexadecimal digits a byte.
std::string DigestHex(std::span<const std::uint8_t> digest);

}  // namespace zelvano
