/*
 * Works out where a file's team records lie: LayoutOfHead picks a layout from the file's first
 * bytes and the caller's request, and TeamOffset shifts the table's offsets to suit it.
 */
#include "core/rom_layout.h"

#include "core/file_kind.h"
#include "core/team_table.h"

namespace zelvano {

std::int64_t TeamOffset(int index, RomLayout layout) {
  switch (layout) {
    case RomLayout::Headerless:
      // Team 0 at 109701 moves to 109685 here, and to 110213 after a trainer.
      return TeamOffset(index) - kInesHeaderSize;
    case RomLayout::WithTrainer:
      return TeamOffset(index) + kTrainerSize;
    case RomLayout::WithHeader:
      break;
  }
  return TeamOffset(index);
}

bool HasInesHeader(RomLayout layout) { return layout != RomLayout::Headerless; }

bool DeclaresTrainer(std::span<const std::uint8_t> head) {
  // The size test must precede head[6]: a shorter head then counts as having no trainer.
  return HasInesSignature(KindOfHead(head)) && head.size() > 6 && (head[6] & 0x04) != 0;
}

RomLayout LayoutOfHead(std::span<const std::uint8_t> head, LayoutRequest request) {
  switch (request) {
    case LayoutRequest::Headerless:
      return RomLayout::Headerless;
    case LayoutRequest::Forced:
      return RomLayout::WithHeader;
    case LayoutRequest::Usual:
      break;
  }
  return DeclaresTrainer(head) ? RomLayout::WithTrainer : RomLayout::WithHeader;
}

}  // namespace zelvano
