#pragma once

// BPS: "BPS1", variable-length sizes and actions, then the CRC-32s of the source, the target and
// the patch itself, little-endian.

#include <optional>
#include <string>
#include <string_view>

#include "patch/patch_error.h"

namespace zelvano::patch {

// True when `patch` starts with BPS's signature.
bool IsBps(ByteView patch);

// What a BPS patch declares before its actions: the sizes and CRC-32s of the file it was made
// for and of the file it makes.
struct BpsHeader {
  std::uint64_t sourceSize;
  std::uint64_t targetSize;
  std::uint32_t sourceCrc;
  std::uint32_t targetCrc;
};

// Reads the sizes and the CRC-32s without checking the patch's own CRC-32 or doing any of its
// work; throws PatchError when they cannot be read.
BpsHeader ReadBpsHeader(ByteView patch);

// The sizes a BPS declares: of the file it was made for and of the file it makes.
struct BpsSizes {
  std::uint64_t sourceSize;
  std::uint64_t targetSize;
};

// The sizes a BPS of `size` bytes declares, read from its first bytes `head` alone; nothing when
// they run past them. Throws PatchError as ReadBpsHeader does when they cannot be read.
std::optional<BpsSizes> ReadBpsSizes(ByteView head, std::uint64_t size);

// Checks what can be checked of `patch` alone: its signature, its length and its own CRC-32.
// Throws PatchError "the patch is damaged" (or cut short, or not a BPS patch).
void CheckBps(ByteView patch);

// "the patch was made for another file: CRC-32 <expected> expected, <subject> has <crc>", with
// both sizes when they differ: the checksum is the reason, the sizes only what it was taken of.
std::string BpsSourceMismatchText(std::uint64_t expectedSize, std::uint32_t expectedCrc, std::uint64_t size,
                                  std::uint32_t crc, std::string_view subject = "this file");

// Checks the patch's own CRC-32, then the source's size and CRC-32, builds the target with all
// four actions and checks its CRC-32. Throws PatchError, saying which check failed.
Bytes ApplyBps(ByteView source, ByteView patch);

// The same for a patch CheckBps has passed, on a source whose CRC-32 is `sourceCrc`: neither is
// computed again.
Bytes ApplyCheckedBps(ByteView source, ByteView patch, std::uint32_t sourceCrc);

// The patch that turns `source` into `target`: the source read in place where it matches, copies
// from elsewhere in the source or from the target made so far where they are shorter than the
// bytes, and the bytes themselves otherwise.
Bytes MakeBps(ByteView source, ByteView target);

}  // namespace zelvano::patch
