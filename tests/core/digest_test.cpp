/*
 * Checks the SHA-1, MD5 and CRC-32 code against known values, and that cutting a message into
 * pieces does not alter the result. Sha1Of and Md5Of build a new hash object for each call, feed
 * it the message piece by piece and return the digest as hex text, which the two digest tests
 * compare for several piece sizes. The CRC test has no object to feed: it passes the checksum of
 * the first part into the call for the rest.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/md5.h"
#include "core/sha1.h"

namespace zelvano {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The last piece is whatever remains: 65 bytes in pieces of 64 go in as 64 and then 1. An empty
// message makes no Update call at all. piece must not be zero, or the loop would not advance.
std::string Sha1Of(ByteView bytes, std::size_t piece) {
  Sha1 sha;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    sha.Update(bytes.subspan(at, std::min(piece, bytes.size() - at)));
  return Sha1Hex(sha.Digest());
}

std::string Md5Of(ByteView bytes, std::size_t piece) {
  Md5 md5;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    md5.Update(bytes.subspan(at, std::min(piece, bytes.size() - at)));
  return Md5Hex(md5.Digest());
}

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The published test vectors of FIPS 180, and lengths around the padding's block boundary
// (digests from another implementation), each fed whole and in pieces of several sizes.
TEST(Sha1, KnownDigestsWholeAndInPieces) {
  struct Case {
    Bytes message;
    const char* digest;
  };
  // The bytes run 3, 10, 17 and on, modulo 256. As 7 is odd, no value repeats within 256 bytes, so
  // swapped bytes show in the digest.
  const auto pattern = [](std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
  };
  // Padding adds one byte and an 8-byte length to 64-byte blocks: 55 + 1 + 8 fills one block
  // exactly, while 56 needs a second. 119 and 120 are the same edge one block later.
  const std::vector<Case> cases = {
      {B(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {B("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {B("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {Bytes(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {pattern(55), "ddf57317ef34bfee3b6df83d359098930eb278bc"},
      {pattern(56), "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
      {pattern(63), "c55856749bef509bdfe6bfebfc7bf4e793e82132"},
      {pattern(64), "bede92be29c3874e1b54ddc77988d606fc857a8e"},
      {pattern(65), "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},
      {pattern(119), "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
      {pattern(120), "82134b02fb3f702491be9bed581eeab59334acb2"},
      {pattern(128), "a09133e6730ffe899efb70204cb5646cd5dc24ee"},
  };
  // The last size, one more than the message, hands it over in a single call and stays above zero
  // for the empty message.
  for (const Case& c : cases)
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65536}, c.message.size() + 1})
      EXPECT_EQ(Sha1Of(c.message, piece), c.digest) << c.message.size() << " bytes in pieces of " << piece;
}

// RFC 1321's test suite, and the padding's boundaries (digests from another implementation).
TEST(Md5, KnownDigestsWholeAndInPieces) {
  const auto pattern = [](std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
  };
  const std::vector<std::pair<Bytes, const char*>> cases = {
      {B(""), "d41d8cd98f00b204e9800998ecf8427e"},
      {B("a"), "0cc175b9c0f1b6a831c399e269772661"},
      {B("abc"), "900150983cd24fb0d6963f7d28e17f72"},
      {B("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
      {B("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b"},
      {B("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), "d174ab98d277d9f5a5611c2c9f419d9f"},
      {B("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
       "57edf4a22be3c955ac49da2e2107b67a"},
      {Bytes(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      {pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b"},
      {pattern(56), "46c9907fc908ee68b1e7b8e71286a518"},
      {pattern(63), "a62f6d59e837867693f042f5b8f5a236"},
      {pattern(64), "7160b8fb5e9e4023d549c3971fbaeead"},
      {pattern(65), "70bd662e7aefbda85a0f7244167b7897"},
      {pattern(119), "e84905d4214f4d1ca56c2cdcc152b143"},
      {pattern(120), "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
      {pattern(128), "10b2da1a82f16d99a81a7203fe9f02cb"},
  };
  for (const auto& [message, digest] : cases)
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, message.size() + 1})
      EXPECT_EQ(Md5Of(message, piece), digest) << message.size() << " bytes in pieces of " << piece;
}

TEST(Crc32, ContinuedOverPiecesEqualsTheWhole) {
  const Bytes whole = B("The quick brown fox jumps over the lazy dog");
  EXPECT_EQ(Crc32(whole), 0x414FA339u);           // the well-known value
  EXPECT_EQ(Crc32(B("123456789")), 0xCBF43926u);  // the standard check value
  // The cuts fall at 0, 5 and on to 40 of the 43 bytes. At cut 0 the first part is empty, so its
  // checksum must work as the start value for the whole text.
  for (std::size_t cut = 0; cut <= whole.size(); cut += 5) {
    const ByteView all(whole);
    EXPECT_EQ(Crc32(all.subspan(cut), Crc32(all.first(cut))), 0x414FA339u) << cut;
  }
}

}  // namespace
}  // namespace zelvano
