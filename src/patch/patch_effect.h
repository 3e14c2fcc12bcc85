#pragma once

// What a patch does to a ROM, in the game's terms: the team values it changes, the runs of bytes
// it changes outside the team records, and the file's size before and after.

#include <string>
#include <string_view>
#include <vector>

#include "patch/patch_error.h"
#include "core/team_table_file.h"

namespace zelvano::patch {

// Bytes [first, end) of a file.
struct ByteRun {
  std::uint64_t first;
  std::uint64_t end;
};

// Two whole files compared, as the team records of each one's layout see them.
struct PatchEffect {
  TeamTable before{};
  TeamTable after{};
  RomLayout layoutBefore = RomLayout::WithHeader;
  RomLayout layoutAfter = RomLayout::WithHeader;
  std::vector<ByteRun> header;   // changed runs within the 16-byte iNES header both files have
  std::vector<ByteRun> outside;  // changed runs of the data after any header, outside the team
                                 // records, at the patched file's offsets
  std::uint64_t sizeBefore = 0;
  std::uint64_t sizeAfter = 0;
};

// The five records held in `rom` in `layout`; throws PatchError "<what> has <size> bytes, too short
// to hold the team records" when it cannot hold them, `what` naming the file ("the file").
TeamTable TableOfBytes(ByteView rom, RomLayout layout, std::string_view what = "the file");

// What turning `before` into `after` changes, both read in `layout`. Throws TableOfBytes's
// PatchError, a short `after` named as "the patched file": the patch made it so.
PatchEffect EffectOf(ByteView before, ByteView after, RomLayout layout);

// The same, `before` read in `layoutBefore` and `after` in `layoutAfter`, as where a patch gives a
// dump a header or takes one away: the data after each header is compared.
PatchEffect EffectOf(ByteView before, RomLayout layoutBefore, ByteView after, RomLayout layoutAfter);

// True when `rom` is long enough to hold the five records in `layout`.
bool HoldsTable(ByteView rom, RomLayout layout);

// "also changes 0x10-0x8F, 128 bytes outside the team records" (one byte: "0x10, 1 byte").
std::string OutsideRunText(const ByteRun& run);

// "changes the iNES header: 0x4-0x7, 4 bytes" (one byte: "0x4, 1 byte").
std::string HeaderRunText(const ByteRun& run);

// What a patch that gives the file a header or takes it away does to it: "changes the iNES header:
// the patched file has none, so its records lie 16 bytes earlier", or "... has one, so its
// records lie 16 bytes later"; "" when the layout stays.
std::string HeaderChangeText(RomLayout before, RomLayout after);

// "the file grows from 262,160 to 524,304 bytes", or shrinks; "" when the size stays.
std::string SizeChangeText(std::uint64_t before, std::uint64_t after);

// What `effect` changes, one line each, as listed before a patch is applied: each team value
// ("Reihou member 2 SPEED: 54 -> 60"), the header, each run of bytes outside the team records,
// the size.
std::vector<std::string> EffectLines(const PatchEffect& effect);

// What a patch that changes nothing is listed as, where a list is shown.
inline constexpr std::string_view kNoEffectText = "nothing changes";

}  // namespace zelvano::patch
