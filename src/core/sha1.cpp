/*
 * Computes SHA-1 over input that arrives in pieces. Update and Digest pass their work to blocks_,
 * which calls back into Block, and Block folds what it is given into state_. Digest then writes
 * state_ out as bytes.
 */
#include "core/sha1.h"

#include <bit>

namespace zelvano {

Sha1::Sha1() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void Sha1::Block(const std::uint8_t* block) {
  std::array<std::uint32_t, 80> w{};
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  // The rounds work on a copy, because their result is added to the old state below instead of
  // replacing it.
  auto [a, b, c, d, e] = state_;
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f;
    std::uint32_t k;
    if (i < 20)
      f = (b & c) | (~b & d), k = 0x5A827999u;
    else if (i < 40)
      f = b ^ c ^ d, k = 0x6ED9EBA1u;
    else if (i < 60)
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
    else
      f = b ^ c ^ d, k = 0xCA62C1D6u;
    // Taken before the shifts below overwrite a to e; the unsigned sum wraps modulo 2^32, as SHA-1
    // requires.
    const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void Sha1::Update(std::span<const std::uint8_t> bytes) {
  blocks_.Update(bytes, [this](const std::uint8_t* block) { Block(block); });
}

std::array<std::uint8_t, 20> Sha1::Digest() {
  blocks_.Finish(true, [this](const std::uint8_t* block) { Block(block); });
  std::array<std::uint8_t, 20> digest{};
  // Most significant byte first: i = 5 takes state_[1] >> 16, that word's second byte.
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::string Sha1Hex(const std::array<std::uint8_t, 20>& digest) { return DigestHex(digest); }

}  // namespace zelvano
