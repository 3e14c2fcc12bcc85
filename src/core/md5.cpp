/*
 * Computes an MD5 digest piece by piece. Update feeds bytes to blocks_, which hands blocks to
 * Block through a callback; Block folds each into state_, and Digest finishes the last of them and
 * writes state_ out. Only the constructor sets the starting state, so another message needs a new
 * Md5.
 */
#include "core/md5.h"

#include <bit>

namespace zelvano {

namespace {

// RFC 1321's shift amounts, four a round.
constexpr std::array<int, 16> kShifts = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// RFC 1321's constants: the integer part of 2^32 times |sin(i + 1)|.
constexpr std::array<std::uint32_t, 64> kSines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

}  // namespace

Md5::Md5() : state_{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u} {}

void Md5::Block(const std::uint8_t* block) {
  std::array<std::uint32_t, 16> m{};
  // Words are put together low byte first whatever the host's byte order: 01 23 45 67 becomes
  // 0x67452301.
  for (int i = 0; i < 16; ++i)
    m[i] = std::uint32_t{block[4 * i]} | std::uint32_t{block[4 * i + 1]} << 8 | std::uint32_t{block[4 * i + 2]} << 16 |
           std::uint32_t{block[4 * i + 3]} << 24;
  // These are copies; state_ keeps its old value until it is added back at the end.
  auto [a, b, c, d] = state_;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    // Each round of 16 steps has its own mixing function and its own order of reading the words:
    // step 17 reads word (5 * 17 + 1) % 16 = 6.
    if (i < 16)
      f = (b & c) | (~b & d), g = i;
    else if (i < 32)
      f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
    else if (i < 48)
      f = b ^ c ^ d, g = (3 * i + 5) % 16;
    else
      f = c ^ (b | ~d), g = (7 * i) % 16;
    // Step 17 takes shift 1 of round 1, kShifts[5] = 9. The sums wrap modulo 2^32, as MD5
    // requires.
    const std::uint32_t next = b + std::rotl(a + f + kSines[i] + m[g], kShifts[(i / 16) * 4 + i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::Update(std::span<const std::uint8_t> bytes) {
  blocks_.Update(bytes, [this](const std::uint8_t* block) { Block(block); });
}

std::array<std::uint8_t, 16> Md5::Digest() {
  blocks_.Finish(false, [this](const std::uint8_t* block) { Block(block); });
  std::array<std::uint8_t, 16> digest{};
  // Low byte first again: digest byte 5 is bits 8 to 15 of state_[1].
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  return digest;
}

std::string Md5Hex(const std::array<std::uint8_t, 16>& digest) { return DigestHex(digest); }

}  // namespace zelvano
