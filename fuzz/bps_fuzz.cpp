// The input, taken as the actions of a BPS patch (its checksums made to fit, so the decoder
// itself is reached), either applies or is refused with PatchError; taken as a source and a
// target, it makes a patch that gives the target.
#include <cstdint>
#include <cstdlib>

#include "patch/bps.h"
#include "core/crc32.h"

using zelvano::patch::Bytes;
using zelvano::patch::ByteView;

namespace {

void PutLittle32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  // A fixed 64-byte source, so that a patch's declared size and checksum can match it.
  static const Bytes source = [] {
    Bytes bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
  }();
  Bytes patch{'B', 'P', 'S', '1'};
  patch.insert(patch.end(), input.begin(), input.end());
  PutLittle32(patch, zelvano::Crc32(source));
  PutLittle32(patch, 0);
  PutLittle32(patch, zelvano::Crc32(patch));
  try {
    zelvano::patch::ApplyBps(source, patch);
  } catch (const zelvano::patch::PatchError&) {}
  if (size == 0) return 0;
  const std::size_t split = data[0] * (size - 1) / 255 + 1;
  const ByteView before = input.subspan(1, split - 1);
  const ByteView after = input.subspan(split);
  if (zelvano::patch::ApplyBps(before, zelvano::patch::MakeBps(before, after)) != Bytes(after.begin(), after.end()))
    std::abort();
  return 0;
}
