#include "patch/patch_size_limit.h"

#include "patch/bps.h"
#include "patch/ips.h"
#include "core/message_text.h"

namespace zelvano::patch {

void CheckPatchFileSize(std::uint64_t size) {
  if (size > kMaxPatchSize) throw PatchError(TooLargeForPatchText(kMaxPatchSize));
}

// An IPS record starts below 16 MiB and writes at most 65,535 bytes, so no IPS reaches the limit.
static_assert(kIpsReach + 0xFFFF <= kMaxRomSize);

void CheckDeclaredSizes(ByteView patch) {
  if (IsBps(patch)) {
    const BpsHeader header = ReadBpsHeader(patch);
    if (header.sourceSize > kMaxRomSize) throw PatchError(PatchSourceTooLargeText(header.sourceSize, kMaxRomSize));
    if (header.targetSize > kMaxRomSize) throw PatchError(PatchResultTooLargeText(header.targetSize, kMaxRomSize));
  }
}

}  // namespace zelvano::patch
