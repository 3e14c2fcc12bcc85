#include "patch/patch_layout.h"

#include <algorithm>
#include <cctype>

#include "patch/bps.h"
#include "core/crc32.h"
#include "core/hex.h"
#include "patch/ips.h"
#include "core/message_text.h"
#include "patch/patch_size_limit.h"

namespace zelvano::patch {

namespace {

constexpr auto kHeader = static_cast<std::size_t>(kInesHeaderSize);

// A trainer lies after the header, so a ROM with one is read as headered like any other.
RomLayout Other(RomLayout layout) { return HasInesHeader(layout) ? RomLayout::Headerless : RomLayout::WithHeader; }

// The placement that reads a patch as made on the other layout than the ROM's.
Placement Moved(RomLayout romLayout) {
  return HasInesHeader(romLayout) ? Placement::AfterHeader : Placement::WithoutHeader;
}

// The bytes of the five team records in a file of `layout`: [first, end).
struct Records {
  std::int64_t first, end;
};
Records RecordsIn(RomLayout layout) {
  Records records{TeamOffset(0, layout), TeamOffset(0, layout) + kTeamRecordSize};
  for (int team = 1; team < kTeamCount; ++team) {
    records.first = std::min(records.first, TeamOffset(team, layout));
    records.end = std::max(records.end, TeamOffset(team, layout) + kTeamRecordSize);
  }
  return records;
}

[[noreturn]] void RefuseHeaderedBps(const BpsHeader& header) {
  throw PatchError("the patch was made for a copy with its 16-byte iNES header (" + GroupedNumber(header.sourceSize) +
                   " bytes, CRC-32 " + CrcText(header.sourceCrc) +
                   "); this dump has none, and the header's 16 bytes are not known");
}

// Where a BPS belongs, by the CRC-32 of the file it was made for.
Placement BpsPlacement(ByteView rom, RomLayout romLayout, const BpsHeader& header) {
  if (header.sourceSize == rom.size() && Crc32(rom) == header.sourceCrc) return Placement::AsWritten;
  if (HasInesHeader(romLayout) && rom.size() >= kHeader && header.sourceSize == rom.size() - kHeader &&
      Crc32(rom.subspan(kHeader)) == header.sourceCrc)
    return Placement::AfterHeader;
  if (romLayout == RomLayout::Headerless && header.sourceSize == rom.size() + kHeader) RefuseHeaderedBps(header);
  return Placement::AsWritten;  // for another file: applying says so
}

// True when every record of the patch, moved by `shift`, writes only team values.
bool InsideRecords(const IpsReach& reach, RomLayout romLayout, std::int64_t shift) {
  if (reach.cutTo) return false;
  const Records records = RecordsIn(romLayout);
  return std::all_of(reach.spans.begin(), reach.spans.end(), [&](const IpsSpan& span) {
    const std::int64_t offset = static_cast<std::int64_t>(span.offset) + shift;
    const std::int64_t end = static_cast<std::int64_t>(span.end) + shift;
    return offset >= records.first && end <= records.end;
  });
}

// The only reading that keeps an IPS inside the team records, else as written without proof.
PlacementReason IpsPlacement(ByteView patch, RomLayout romLayout, Placement& placement) {
  const IpsReach reach = ReadIpsReach(patch);
  placement = Placement::AsWritten;
  if (reach.spans.empty() && !reach.cutTo) return PlacementReason::Proven;  // it changes nothing
  const std::int64_t shift = HasInesHeader(romLayout) ? kInesHeaderSize : -kInesHeaderSize;
  const bool asWritten = InsideRecords(reach, romLayout, 0);
  const bool moved = InsideRecords(reach, romLayout, shift);
  if (asWritten == moved) return PlacementReason::Unproven;
  if (moved) placement = Moved(romLayout);
  return PlacementReason::Proven;
}

// `patch` applied as made on a headered copy, to a dump without the header: 16 bytes earlier.
Patched ApplyWithoutHeader(ByteView rom, ByteView patch) {
  const IpsReach reach = ReadIpsReach(patch);
  for (const IpsSpan& span : reach.spans)
    if (span.offset < kHeader)
      throw PatchError("the patch changes the 16-byte iNES header at " + Hex(span.offset) + ", which this dump lacks");
  if (reach.cutTo && *reach.cutTo < kHeader)
    throw PatchError("the patch cuts the file within the 16-byte iNES header, which this dump lacks");
  Bytes source(kHeader, 0);
  source.insert(source.end(), rom.begin(), rom.end());
  Patched patched = ApplyIps(source, patch);
  patched.target.erase(patched.target.begin(), patched.target.begin() + static_cast<long>(kHeader));
  if (patched.cutTo) *patched.cutTo -= static_cast<std::uint32_t>(kHeader);
  return patched;
}

// `patch` applied as made on a headerless dump, to the data after this ROM's header.
Patched ApplyAfterHeader(ByteView rom, ByteView patch) {
  if (rom.size() < kHeader) throw PatchError("the file is shorter than the 16-byte iNES header");
  Patched patched = ApplyPatch(rom.subspan(kHeader), patch);
  patched.target.insert(patched.target.begin(), rom.begin(), rom.begin() + static_cast<long>(kHeader));
  if (patched.cutTo) *patched.cutTo += static_cast<std::uint32_t>(kHeader);
  return patched;
}

std::string LayoutWords(RomLayout madeOn) {
  return madeOn == RomLayout::Headerless ? "a headerless dump" : "a copy with its 16-byte iNES header";
}

}  // namespace

std::string_view LayoutName(RomLayout layout) { return layout == RomLayout::Headerless ? "headerless" : "headered"; }

std::optional<RomLayout> LayoutNamed(std::string_view name) {
  for (const RomLayout layout : {RomLayout::Headerless, RomLayout::WithHeader}) {
    const std::string_view known = LayoutName(layout);
    if (name.size() == known.size() && std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return layout;
  }
  return std::nullopt;
}

RomLayout LayoutOfRom(ByteView rom) {
  const ByteView head = rom.first(std::min(rom.size(), kFileKindHeadSize));
  return HasInesSignature(KindOfHead(head)) ? LayoutOfHead(head) : RomLayout::Headerless;
}

namespace {

// `patch` placed and applied on `rom`; an IPS applied as written changes `owned`'s bytes, when
// given (the same bytes as `rom`), rather than a copy of them.
PlacedPatch PlaceAndApply(ByteView rom, Bytes* owned, RomLayout romLayout, ByteView patch,
                          std::optional<RomLayout> madeOn) {
  CheckDeclaredSizes(patch);
  const std::optional<PatchKind> kind = KindOfPatch(patch);
  if (!kind) throw PatchError("not an IPS or BPS patch");
  PlacedPatch placed;
  placed.kind = *kind;
  placed.otherReading = Other(romLayout);
  if (madeOn) {
    placed.placement = HasInesHeader(*madeOn) == HasInesHeader(romLayout) ? Placement::AsWritten : Moved(romLayout);
    placed.reason = PlacementReason::Told;
  } else if (*kind == PatchKind::Bps) {
    placed.placement = BpsPlacement(rom, romLayout, ReadBpsHeader(patch));
  } else {
    placed.reason = IpsPlacement(patch, romLayout, placed.placement);
  }
  switch (placed.placement) {
    case Placement::AsWritten:
      placed.patched = owned && *kind == PatchKind::Ips ? ApplyIps(std::move(*owned), patch) : ApplyPatch(rom, patch);
      break;
    case Placement::AfterHeader:
      placed.patched = ApplyAfterHeader(rom, patch);
      break;
    case Placement::WithoutHeader:
      if (*kind == PatchKind::Bps) RefuseHeaderedBps(ReadBpsHeader(patch));
      placed.patched = ApplyWithoutHeader(rom, patch);
      break;
  }
  return placed;
}

}  // namespace

PlacedPatch ApplyToRom(ByteView rom, RomLayout romLayout, ByteView patch, std::optional<RomLayout> madeOn) {
  return PlaceAndApply(rom, nullptr, romLayout, patch, madeOn);
}

PlacedPatch ApplyToRom(Bytes&& rom, RomLayout romLayout, ByteView patch, std::optional<RomLayout> madeOn) {
  return PlaceAndApply(rom, &rom, romLayout, patch, madeOn);
}

std::size_t RoomToApply(ByteView patch) {
  if (!IsIps(patch)) return 0;
  try {
    return static_cast<std::size_t>(IpsEnd(patch));
  } catch (const PatchError&) {
    return 0;
  }
}

std::string PlacementText(const PlacedPatch& placed, std::string_view patchName, std::string_view otherWay) {
  const std::string name = ShownName(patchName);
  switch (placed.placement) {
    case Placement::AfterHeader:
      return name + " was made for a headerless dump; applied after this ROM's header";
    case Placement::WithoutHeader:
      return name +
             " was made for a copy with its 16-byte iNES header; applied 16 bytes earlier in this headerless dump";
    case Placement::AsWritten:
      break;
  }
  if (placed.reason != PlacementReason::Unproven) return "";
  return name + ": an IPS patch cannot tell which header it was made for; applied as written (" +
         std::string(otherWay) + " reads it as made on " + LayoutWords(placed.otherReading) + ")";
}

std::string SourceText(const PlacedPatch& placed, std::string_view patchName) {
  if (placed.kind != PatchKind::Bps) return "";
  return ShownName(patchName) + (placed.placement == Placement::AsWritten
                                     ? " was made for this file"
                                     : " was made for this ROM's data after its 16-byte header");
}

std::string ReadingText(std::optional<RomLayout> madeOn) {
  return madeOn ? "made on " + LayoutWords(*madeOn) : "as written";
}

}  // namespace zelvano::patch
