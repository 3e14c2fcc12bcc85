#pragma once

// Where a patch goes in a ROM whose header differs from the copy the patch was made on: a patch
// made on a dump without the 16-byte iNES header, given a ROM with one, or the other way round.
// A BPS proves its layout by the CRC-32 of its source; an IPS by where its records lie against
// the team records; the user may say it. A patch is never placed other than as written on a
// guess.

#include <optional>
#include <string>
#include <string_view>

#include "patch/patch_error.h"
#include "patch/patch_kind.h"
#include "core/team_table_file.h"

namespace zelvano::patch {

// "headerless" or "headered": the layout's name on a command line and on the page.
std::string_view LayoutName(RomLayout layout);

// The layout called `name` ("headerless", "headered", any case); nothing for another name.
std::optional<RomLayout> LayoutNamed(std::string_view name);

// The layout a ROM's bytes show: after the header (and the trainer it declares) when they start
// with the iNES signature, else Headerless.
RomLayout LayoutOfRom(ByteView rom);

// How a patch was put into the ROM.
enum class Placement {
  AsWritten,      // at the offsets the patch holds
  AfterHeader,    // made on a headerless dump: applied to the data after this ROM's header
  WithoutHeader,  // made on a copy with its header: applied 16 bytes earlier in this headerless dump
};

// Why it was put there.
enum class PlacementReason {
  Proven,    // the patch shows it: a BPS's source CRC-32, an IPS's records against the team records
  Told,      // the user said what the patch was made on
  Unproven,  // an IPS that fits both readings or neither: as written, and the user is told
};

// A patch applied to a whole ROM, and how it was placed.
struct PlacedPatch {
  Patched patched;
  PatchKind kind = PatchKind::Ips;
  Placement placement = Placement::AsWritten;
  PlacementReason reason = PlacementReason::Proven;
  RomLayout otherReading = RomLayout::Headerless;  // what the patch would be read as made on otherwise
};

// Applies `patch` (IPS or BPS, by its signature) to `rom`, whose own layout is `romLayout`. With
// `madeOn` the patch is placed as the user says; without it, where the patch proves it belongs,
// else as written. Every size it declares is checked first (CheckDeclaredSizes). Throws
// PatchError for a patch that cannot be placed, saying why (a BPS made with a header the dump
// lacks), and each kind's own refusals.
PlacedPatch ApplyToRom(ByteView rom, RomLayout romLayout, ByteView patch, std::optional<RomLayout> madeOn);

// The same, patching `rom`'s own bytes where it can, so that a large ROM is not copied.
PlacedPatch ApplyToRom(Bytes&& rom, RomLayout romLayout, ByteView patch, std::optional<RomLayout> madeOn);

// How many bytes to give the buffer a ROM is read into before ApplyToRom(Bytes&&) patches it,
// so that a patch which grows the file does not move it: the end of what an IPS writes, else 0
// (a BPS makes a new buffer, and a patch that cannot be read is refused when it is applied).
std::size_t RoomToApply(ByteView patch);

// The line the user is given about how `placed` was placed, or "" when it went as written and
// proved so. `patchName` names the patch; `otherWay` is the front end's way to the other reading
// ("--patch-layout headerless"), said when an IPS could not tell.
std::string PlacementText(const PlacedPatch& placed, std::string_view patchName, std::string_view otherWay);

// For a BPS, which file it was made for: "<name> was made for this file", or "... for this
// ROM's data after its 16-byte header"; "" for an IPS, which does not say.
std::string SourceText(const PlacedPatch& placed, std::string_view patchName);

// How a reading of a patch is named where the user chooses one: "as written" without `madeOn`,
// else "made on a headerless dump" or "made on a copy with its 16-byte iNES header".
std::string ReadingText(std::optional<RomLayout> madeOn);

}  // namespace zelvano::patch
