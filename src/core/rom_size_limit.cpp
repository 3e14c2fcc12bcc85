/*
 * Refuses an oversized file by throwing; exactly 64 MiB still passes.
 */
#include "core/rom_size_limit.h"

#include "core/message_text.h"

namespace zelvano {

void CheckRomSize(std::uint64_t size) {
  if (size > kMaxRomSize) throw RomSizeError(TooLargeForRomText(kMaxRomSize));
}

}  // namespace zelvano
