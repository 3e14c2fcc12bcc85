/*
 * Checks SHA-1 and CRC-32 against fixed values, and that cutting the input into pieces leaves the
 * result unchanged. SHA-1 carries its state in one object from update to update, while CRC-32 goes
 * on from an earlier result passed back in.
 */
#include <gtest/gtest.h>

#include <string>

#include "patch/crc32.h"
#include "patch/sha1.h"

namespace zelvano::patch {
namespace {

std::string Sha1Of(ByteView bytes, std::size_t piece) {
  Sha1 sha;
  // The piece size must not be zero, or the loop would never advance. An empty message makes no
  // update at all, so its digest comes from a fresh object.
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    sha.Update(bytes.subspan(at, std::min(piece, bytes.size() - at)));
  return Sha1Hex(sha.Digest());
}

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The published test vectors of FIPS 180, and lengths around the padding's block boundary
// (digests from another implementation), each fed whole and in pieces of several sizes.
TEST(Sha1, KnownDigestsWholeAndInPieces) {
  struct Case {
    Bytes message;
    const char* digest;
  };
  const auto pattern = [](std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
  };
  // Padding adds at least 9 bytes: 55 + 9 fills one 64-byte block and 56 spills into a second, as
  // 119 and 120 do one block later.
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
  // One more than the message's size feeds it whole, and stays above zero for the empty message.
  for (const Case& c : cases)
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65536}, c.message.size() + 1})
      EXPECT_EQ(Sha1Of(c.message, piece), c.digest) << c.message.size() << " bytes in pieces of " << piece;
}

TEST(Crc32, ContinuedOverPiecesEqualsTheWhole) {
  const Bytes whole = B("The quick brown fox jumps over the lazy dog");
  EXPECT_EQ(Crc32ByTable(whole), 0x414FA339u);  // the well-known value
  // The cut at 0 continues from the checksum of no bytes, which must act as the starting value.
  for (std::size_t cut = 0; cut <= whole.size(); cut += 5) {
    const ByteView all(whole);
    EXPECT_EQ(Crc32ByTable(all.subspan(cut), Crc32ByTable(all.first(cut))), 0x414FA339u) << cut;
  }
}

}  // namespace
}  // namespace zelvano::patch
