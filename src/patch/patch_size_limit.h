#pragma once

// The sizes a patch of an NES ROM may have and may declare, checked before any of its work, so a
// small hostile patch cannot make the program build a huge file only to refuse it.

#include "patch/patch_error.h"
#include "core/rom_size_limit.h"

namespace zelvano::patch {

// The largest patch file read. An IPS whose records do not overlap takes at most six bytes for
// each byte within its 16 MiB reach (a one-byte record each), about 97 MiB; a BPS that stores
// every byte of a result under the ROM limit a little over the limit. Twice the limit holds both.
inline constexpr std::uint64_t kMaxPatchSize = 2 * kMaxRomSize;

// Throws PatchError "The file is larger than 128 MiB, too large for a patch of an NES ROM" for a
// file of `size` bytes larger than kMaxPatchSize.
void CheckPatchFileSize(std::uint64_t size);

// Throws PatchError, with a text about the result's size, when what `patch` declares reaches past
// the ROM limit: a BPS's source or target size, read from its header alone. An IPS cannot reach
// that far, and a patch of neither kind passes.
void CheckDeclaredSizes(ByteView patch);

// How many of a patch's first bytes CheckPatchStart is given where the patch is longer: an IPS's
// first record whole, whatever its length, and a BPS's sizes.
inline constexpr std::size_t kPatchStartSize = 5 + 5 + 0xFFFF;

// Checks what the first bytes `head` of a patch of `size` bytes settle, before the rest is read,
// with the texts its refusal would have once read whole: the file's size, the sizes a BPS
// declares, and the records an IPS's first bytes hold (CheckIpsStart). A patch of neither kind
// passes, and so does whatever only the rest of the patch can tell.
void CheckPatchStart(ByteView head, std::uint64_t size);

}  // namespace zelvano::patch
