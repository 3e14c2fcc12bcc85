/*
 * Refuses a patch by throwing PatchError when its file size, or a size a BPS declares in it, goes
 * over a limit. A whole patch and a patch's first bytes are checked by separate entry points,
 * which share one test of the BPS sizes.
 */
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

namespace {

// The source is tested first, so its message wins when both are too large. A size equal to the
// limit passes.
void CheckBpsSizes(std::uint64_t source, std::uint64_t target) {
  if (source > kMaxRomSize) throw PatchError(PatchSourceTooLargeText(source, kMaxRomSize));
  if (target > kMaxRomSize) throw PatchError(PatchResultTooLargeText(target, kMaxRomSize));
}

}  // namespace

void CheckDeclaredSizes(ByteView patch) {
  if (IsBps(patch)) {
    const BpsHeader header = ReadBpsHeader(patch);
    CheckBpsSizes(header.sourceSize, header.targetSize);
  }
}

void CheckPatchStart(ByteView head, std::uint64_t size) {
  CheckPatchFileSize(size);
  if (IsBps(head)) {
    // When the head yields no sizes, nothing is thrown here.
    if (const std::optional<BpsSizes> sizes = ReadBpsSizes(head, size))
      CheckBpsSizes(sizes->sourceSize, sizes->targetSize);
  } else if (IsIps(head)) {
    CheckIpsStart(head, size);
  }
}

}  // namespace zelvano::patch
