#pragma once

// Where a patch goes in a ROM whose header may differ from the copy the patch was made on: a
// patch made on a dump without the 16-byte iNES header, given a ROM with one, or the other way
// round. A BPS proves its layout by the CRC-32 of its source. An IPS proves nothing: any record
// may be meant for either layout, so it is applied as written, as every patcher applies it,
// unless the user says otherwise; the user is told when the other reading would change the team
// records differently.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/team_table_file.h"
#include "patch/patch_error.h"
#include "patch/patch_kind.h"

namespace zelvano::patch {

// How a patch is put into the ROM.
enum class Placement {
  AsWritten,    // at the offsets the patch holds
  AfterHeader,  // made on a headerless dump: after this ROM's header, every offset 16 later
  MinusHeader,  // made on a copy with its header: in this headerless dump, every offset 16 less
};

// "as-written", "after-header", "minus-header": the placement's name on a command line and on
// the page.
std::string_view PlacementName(Placement placement);

// The placement called `name` (any case); nothing for another name.
std::optional<Placement> PlacementNamed(std::string_view name);

// The placement other than as written that a ROM of `romLayout` allows: AfterHeader for one with
// its header, MinusHeader for a dump without it.
Placement OtherPlacement(RomLayout romLayout);

// The layout a ROM's bytes show: after the header (and the trainer it declares) when they start
// with the iNES signature, else Headerless.
RomLayout LayoutOfRom(ByteView rom);

// Why a patch was put where it was.
enum class PlacementReason {
  Proven,     // a BPS, by the CRC-32 of the file it was made for
  Told,       // the user said where
  AsWritten,  // an IPS, which cannot prove its layout: as written
};

// What each reading of an IPS changes in the team records, one line a value ("Reihou member 2
// SPEED: 54 -> 60"), when the two change them differently.
struct ReadingsApart {
  std::vector<std::string> asWritten;
  std::vector<std::string> other;
};

// A patch applied to a whole ROM, and how it was placed.
struct PlacedPatch {
  Patched patched;
  PatchKind kind = PatchKind::Ips;
  Placement placement = Placement::AsWritten;
  PlacementReason reason = PlacementReason::Proven;
  Placement other = Placement::AfterHeader;  // the other reading this ROM allows
  // An IPS applied as written whose other reading would change the team records differently.
  std::optional<ReadingsApart> apart;
};

// Applies `patch` (IPS or BPS, by its signature) to `rom`, whose own layout is `romLayout`. With
// `told` the patch is placed there; without it a BPS goes where its source's CRC-32 proves it
// belongs, and an IPS as written. Every size it declares is checked first (CheckDeclaredSizes).
// Throws PatchError for a patch that cannot be placed, saying why (a BPS whose source's CRC-32
// is neither this file's nor its data's after the header, a placement this ROM's layout does not
// allow), and each kind's own refusals.
PlacedPatch ApplyToRom(ByteView rom, RomLayout romLayout, ByteView patch, std::optional<Placement> told);

// The same, patching `rom`'s own bytes where it can, so that a large ROM is not copied.
PlacedPatch ApplyToRom(Bytes&& rom, RomLayout romLayout, ByteView patch, std::optional<Placement> told);

// How many bytes to give the buffer a ROM is read into before ApplyToRom(Bytes&&) patches it,
// so that a patch which grows the file does not move it: the end of what an IPS writes, and 16
// bytes more for one placed after the header; else 0 (a BPS makes a new buffer, and a patch that
// cannot be read is refused when it is applied).
std::size_t RoomToApply(ByteView patch);

// "<name> was made for a headerless dump; applied after this ROM's header", or the like for a
// patch placed 16 bytes earlier; "" for one applied as written.
std::string PlacementText(const PlacedPatch& placed, std::string_view patchName);

// For an IPS whose readings change the team records differently, the lines that say so: the
// first names `otherWay`, the front end's way to the other reading ("--patch-layout
// after-header"), then each reading's team lines, indented and named by ReadingText. None
// otherwise.
std::vector<std::string> ReadingsText(const PlacedPatch& placed, std::string_view patchName, std::string_view otherWay);

// For a BPS, which file it was made for: "<name> was made for this file", or "... for this
// ROM's data after its 16-byte header"; "" for an IPS, which does not say.
std::string SourceText(const PlacedPatch& placed, std::string_view patchName);

// How a reading of a patch is named where the user chooses one: "as written", "made on a
// headerless dump" (after the header) or "made on a copy with its 16-byte iNES header".
std::string ReadingText(Placement placement);

}  // namespace zelvano::patch
