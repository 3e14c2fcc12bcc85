#pragma once

// BPS: "BPS1", variable-length sizes and actions, then the CRC-32s of the source, the target and
// the patch itself, little-endian.

#include "patch_error.h"

namespace zelvano::patch {

// True when `patch` starts with BPS's signature.
bool IsBps(ByteView patch);

// Checks the patch's own CRC-32, then the source's size and CRC-32, builds the target with all
// four actions and checks its CRC-32. Throws PatchError, saying which check failed.
Bytes ApplyBps(ByteView source, ByteView patch);

// The patch that turns `source` into `target`: the source read in place where it matches, copies
// from elsewhere in the source or from the target made so far where they are shorter than the
// bytes, and the bytes themselves otherwise.
Bytes MakeBps(ByteView source, ByteView target);

}  // namespace zelvano::patch
