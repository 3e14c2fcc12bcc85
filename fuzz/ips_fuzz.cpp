// The input, taken as an IPS patch, either applies or is refused with PatchError, never growing
// the file past IPS's reach; taken as a source and a target, it makes a patch that gives the target.
#include <cstdint>
#include <cstdlib>

#include "patch/ips.h"

using zelvano::patch::Bytes;
using zelvano::patch::ByteView;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  const Bytes source(input.begin(), input.begin() + static_cast<long>(std::min<std::size_t>(size, 64)));
  try {
    const Bytes target = zelvano::patch::ApplyIps(source, input).target;
    if (target.size() > source.size() + zelvano::patch::kIpsReach + 0xFFFF) std::abort();
  } catch (const zelvano::patch::PatchError&) {}
  if (size == 0) return 0;
  const std::size_t split = data[0] * (size - 1) / 255 + 1;
  const ByteView before = input.subspan(1, split - 1);
  const ByteView after = input.subspan(split);
  if (zelvano::patch::ApplyIps(before, zelvano::patch::MakeIps(before, after)).target !=
      Bytes(after.begin(), after.end()))
    std::abort();
  return 0;
}
