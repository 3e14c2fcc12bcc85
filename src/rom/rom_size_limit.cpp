/*
 * Refuses file sizes above kMaxRomSize; a size equal to it passes.
 */
#include "rom_size_limit.h"

namespace zelvano {

void CheckRomSize(std::uint64_t size) {
  if (size > kMaxRomSize) throw RomSizeError("The file is larger than 64 MiB, too large for an NES ROM");
}

}  // namespace zelvano
