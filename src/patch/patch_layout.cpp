#include "patch/patch_layout.h"

#include <algorithm>
#include <cctype>

#include "core/message_text.h"
#include "core/value_change.h"
#include "patch/bps.h"
#include "core/crc32.h"
#include "core/hex.h"
#include "patch/ips.h"
#include "patch/patch_size_limit.h"

namespace zelvano::patch {

namespace {

constexpr auto kHeader = static_cast<std::size_t>(kInesHeaderSize);

// How far a placement moves every offset of a patch.
std::int64_t ShiftOf(Placement placement) {
  switch (placement) {
    case Placement::AfterHeader:
      return kInesHeaderSize;
    case Placement::MinusHeader:
      return -kInesHeaderSize;
    case Placement::AsWritten:
      break;
  }
  return 0;
}

// The bytes of the five team records in a file of `layout`: [first, end).
struct Records {
  std::uint64_t first, end;
};
Records RecordsIn(RomLayout layout) {
  Records records{static_cast<std::uint64_t>(TeamOffset(0, layout)),
                  static_cast<std::uint64_t>(TeamOffset(0, layout) + kTeamRecordSize)};
  for (int team = 1; team < kTeamCount; ++team) {
    records.first = std::min(records.first, static_cast<std::uint64_t>(TeamOffset(team, layout)));
    records.end = std::max(records.end, static_cast<std::uint64_t>(TeamOffset(team, layout) + kTeamRecordSize));
  }
  return records;
}

// The five records in `window`, the bytes of a file from `first` on; nothing when it ends sooner.
std::optional<TeamTable> TableIn(ByteView window, std::uint64_t first, RomLayout layout) {
  TeamTable table{};
  for (int team = 0; team < kTeamCount; ++team) {
    const std::uint64_t at = static_cast<std::uint64_t>(TeamOffset(team, layout)) - first;
    if (window.size() < at + kTeamRecordSize) return std::nullopt;
    std::copy_n(window.begin() + static_cast<long>(at), kTeamRecordSize, table[static_cast<std::size_t>(team)].begin());
  }
  return table;
}

void RequireAllowed(Placement placement, RomLayout romLayout) {
  if (placement == Placement::AfterHeader && !HasInesHeader(romLayout))
    throw PatchError("after-header puts a patch after a 16-byte iNES header, and this file has none");
  if (placement == Placement::MinusHeader && HasInesHeader(romLayout))
    throw PatchError(
        "minus-header puts a patch 16 bytes earlier in a dump without the iNES header, and this file has one");
}

// What a BPS's source check says of `rom` when the CRC-32 it holds is neither the file's nor, in
// a ROM with a header, the data's after it. Only the checksum proves a file; a size that fits a
// header added or taken away proves nothing.
[[noreturn]] void RefuseBpsSource(ByteView rom, RomLayout romLayout, const BpsHeader& header, std::uint32_t crc,
                                  std::optional<std::uint32_t> dataCrc) {
  std::string why = BpsSourceMismatchText(header.sourceSize, header.sourceCrc, rom.size(), crc);
  if (dataCrc) why += ", its data after the 16-byte iNES header " + CrcText(*dataCrc);
  if (romLayout == RomLayout::Headerless && header.sourceSize == rom.size() + kHeader)
    why +=
        "; if it was made on a copy with the 16-byte iNES header this dump lacks, it cannot be applied to it: the "
        "header's bytes are not known";
  throw PatchError(why);
}

// Where a BPS belongs, by the CRC-32 of the file it was made for: this file, or the data after its
// header; else refused. `crc` is set to the CRC-32 of the part it goes onto.
Placement BpsPlacement(ByteView rom, RomLayout romLayout, const BpsHeader& header, std::uint32_t& crc) {
  const std::uint32_t whole = Crc32(rom);
  if (header.sourceSize == rom.size() && whole == header.sourceCrc) {
    crc = whole;
    return Placement::AsWritten;
  }
  std::optional<std::uint32_t> data;
  if (HasInesHeader(romLayout) && rom.size() >= kHeader && header.sourceSize == rom.size() - kHeader) {
    data = Crc32(rom.subspan(kHeader));
    if (*data == header.sourceCrc) {
      crc = *data;
      return Placement::AfterHeader;
    }
  }
  RefuseBpsSource(rom, romLayout, header, whole, data);
}

// A BPS placed where the user said: the source's CRC-32 is still checked there.
Bytes ApplyToldBps(ByteView rom, ByteView patch, Placement placement, const BpsHeader& header) {
  if (placement == Placement::MinusHeader)
    throw PatchError(
        "a BPS cannot go 16 bytes earlier: the CRC-32 of the file it was made for covers a 16-byte iNES "
        "header, whose bytes this dump lacks");
  if (placement == Placement::AsWritten) return ApplyCheckedBps(rom, patch, Crc32(rom));
  if (rom.size() < kHeader) throw PatchError("the file is shorter than the 16-byte iNES header");
  const ByteView data = rom.subspan(kHeader);
  const std::uint32_t crc = Crc32(data);
  if (header.sourceSize != data.size() || crc != header.sourceCrc) {
    throw PatchError(BpsSourceMismatchText(header.sourceSize, header.sourceCrc, data.size(), crc,
                                           "this ROM's data after its 16-byte iNES header"));
  }
  return ApplyCheckedBps(data, patch, crc);
}

// The team lines of one reading: what turns `before` into `after`.
std::vector<std::string> TeamLines(const TeamTable& before, const std::optional<TeamTable>& after,
                                   std::uint64_t resultSize) {
  if (!after) return {"the result has " + GroupedNumber(resultSize) + " bytes, too short to hold the team records"};
  std::vector<std::string> lines;
  for (const ValueChange& change : ChangedValues(before, *after)) lines.push_back(ChangeText(change));
  if (lines.empty()) lines.emplace_back("no team value changes");
  return lines;
}

// `patch` placed and applied on `rom`; an IPS changes `owned`'s bytes, when given (the same
// bytes as `rom`), rather than a copy of them.
PlacedPatch PlaceAndApply(ByteView rom, Bytes* owned, RomLayout romLayout, ByteView patch,
                          std::optional<Placement> told) {
  CheckDeclaredSizes(patch);
  const std::optional<PatchKind> kind = KindOfPatch(patch);
  if (!kind) throw PatchError("not an IPS or BPS patch");
  PlacedPatch placed;
  placed.kind = *kind;
  placed.other = OtherPlacement(romLayout);
  if (told) {
    RequireAllowed(*told, romLayout);
    placed.placement = *told;
    placed.reason = PlacementReason::Told;
  }

  if (*kind == PatchKind::Bps) {
    CheckBps(patch);
    const BpsHeader header = ReadBpsHeader(patch);
    if (told) {
      placed.patched.target = ApplyToldBps(rom, patch, *told, header);
    } else {
      std::uint32_t crc = 0;
      placed.placement = BpsPlacement(rom, romLayout, header, crc);
      placed.reason = PlacementReason::Proven;
      placed.patched.target =
          ApplyCheckedBps(placed.placement == Placement::AsWritten ? rom : rom.subspan(kHeader), patch, crc);
    }
    if (placed.placement == Placement::AfterHeader)
      placed.patched.target.insert(placed.patched.target.begin(), rom.begin(),
                                   rom.begin() + static_cast<long>(kHeader));
    return placed;
  }

  if (!told) placed.reason = PlacementReason::AsWritten;
  const std::int64_t shift = ShiftOf(placed.placement);
  if (shift < 0) {
    // Made with a header this dump lacks: a patch that writes it, or cuts within it, has no place here.
    const IpsReach reach = ReadIpsReach(patch);
    for (const IpsSpan& span : reach.spans)
      if (span.offset < kHeader)
        throw PatchError("the patch changes the 16-byte iNES header at " + Hex(span.offset) +
                         ", which this dump lacks");
    if (reach.cutTo && *reach.cutTo < kHeader)
      throw PatchError("the patch cuts the file within the 16-byte iNES header, which this dump lacks");
  }
  // The other reading is looked at in the team records alone, before the ROM's bytes are patched.
  const Records records = RecordsIn(romLayout);
  std::optional<TeamTable> before;
  std::optional<IpsWindow> otherWindow;
  if (placed.reason == PlacementReason::AsWritten) {
    before = TableIn(rom.subspan(std::min<std::size_t>(rom.size(), records.first)), records.first, romLayout);
    if (before) try {
        otherWindow = ApplyIpsWindow(rom, patch, ShiftOf(placed.other), records.first, records.end);
      } catch (const PatchError&) {
        // The other reading cannot be applied (it writes a header this dump lacks): no choice.
      }
  }
  placed.patched = owned ? ApplyIps(std::move(*owned), patch, shift) : ApplyIps(rom, patch, shift);
  if (otherWindow) {
    const ByteView result = placed.patched.target;
    const std::optional<TeamTable> asWritten =
        TableIn(result.subspan(std::min<std::size_t>(result.size(), records.first)), records.first, romLayout);
    const std::optional<TeamTable> other = TableIn(otherWindow->bytes, records.first, romLayout);
    if (asWritten != other)
      placed.apart =
          ReadingsApart{TeamLines(*before, asWritten, result.size()), TeamLines(*before, other, otherWindow->size)};
  }
  return placed;
}

std::string LayoutWords(Placement placement) {
  return placement == Placement::AfterHeader ? "a headerless dump" : "a copy with its 16-byte iNES header";
}

}  // namespace

std::string_view PlacementName(Placement placement) {
  switch (placement) {
    case Placement::AfterHeader:
      return "after-header";
    case Placement::MinusHeader:
      return "minus-header";
    case Placement::AsWritten:
      break;
  }
  return "as-written";
}

std::optional<Placement> PlacementNamed(std::string_view name) {
  for (const Placement placement : {Placement::AsWritten, Placement::AfterHeader, Placement::MinusHeader}) {
    const std::string_view known = PlacementName(placement);
    if (name.size() == known.size() && std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return placement;
  }
  return std::nullopt;
}

// A trainer lies after the header, so a ROM with one is read as headered like any other.
Placement OtherPlacement(RomLayout romLayout) {
  return HasInesHeader(romLayout) ? Placement::AfterHeader : Placement::MinusHeader;
}

RomLayout LayoutOfRom(ByteView rom) {
  const ByteView head = rom.first(std::min(rom.size(), kFileKindHeadSize));
  return HasInesSignature(KindOfHead(head)) ? LayoutOfHead(head) : RomLayout::Headerless;
}

PlacedPatch ApplyToRom(ByteView rom, RomLayout romLayout, ByteView patch, std::optional<Placement> told) {
  return PlaceAndApply(rom, nullptr, romLayout, patch, told);
}

PlacedPatch ApplyToRom(Bytes&& rom, RomLayout romLayout, ByteView patch, std::optional<Placement> told) {
  return PlaceAndApply(rom, &rom, romLayout, patch, told);
}

std::size_t RoomToApply(ByteView patch) {
  if (!IsIps(patch)) return 0;
  try {
    const std::uint64_t end = IpsEnd(patch);
    return end == 0 ? 0 : static_cast<std::size_t>(end + kHeader);
  } catch (const PatchError&) {
    return 0;
  }
}

std::string PlacementText(const PlacedPatch& placed, std::string_view patchName) {
  const std::string name = ShownName(patchName);
  switch (placed.placement) {
    case Placement::AfterHeader:
      return name + " was made for a headerless dump; applied after this ROM's header";
    case Placement::MinusHeader:
      return name +
             " was made for a copy with its 16-byte iNES header; applied 16 bytes earlier in this headerless dump";
    case Placement::AsWritten:
      break;
  }
  return "";
}

std::vector<std::string> ReadingsText(const PlacedPatch& placed, std::string_view patchName,
                                      std::string_view otherWay) {
  if (!placed.apart) return {};
  std::vector<std::string> lines = {
      ShownName(patchName) + ": an IPS patch cannot tell which header it was made for; applied as written, and " +
      std::string(otherWay) + " reads it as made on " + LayoutWords(placed.other) + ":"};
  for (const std::string& line : placed.apart->asWritten)
    lines.push_back("  " + ReadingText(Placement::AsWritten) + ": " + line);
  for (const std::string& line : placed.apart->other) lines.push_back("  " + ReadingText(placed.other) + ": " + line);
  return lines;
}

std::string SourceText(const PlacedPatch& placed, std::string_view patchName) {
  if (placed.kind != PatchKind::Bps) return "";
  return ShownName(patchName) + (placed.placement == Placement::AsWritten
                                     ? " was made for this file"
                                     : " was made for this ROM's data after its 16-byte header");
}

std::string ReadingText(Placement placement) {
  return placement == Placement::AsWritten ? "as written" : "made on " + LayoutWords(placement);
}

}  // namespace zelvano::patch
