#include "patch/patch_effect.h"

#include <algorithm>

#include "patch/hex.h"
#include "core/message_text.h"
#include "core/value_change.h"

namespace zelvano::patch {

namespace {

bool InRecords(std::uint64_t at, RomLayout layout) {
  for (int team = 0; team < kTeamCount; ++team) {
    const auto first = static_cast<std::uint64_t>(TeamOffset(team, layout));
    if (at >= first && at < first + kTeamRecordSize) return true;
  }
  return false;
}

}  // namespace

bool HoldsTable(ByteView rom, RomLayout layout) {
  for (int team = 0; team < kTeamCount; ++team)
    if (rom.size() < static_cast<std::size_t>(TeamOffset(team, layout)) + kTeamRecordSize) return false;
  return true;
}

TeamTable TableOfBytes(ByteView rom, RomLayout layout, std::string_view what) {
  if (!HoldsTable(rom, layout))
    throw PatchError(std::string(what) + " has " + GroupedNumber(rom.size()) +
                     " bytes, too short to hold the team records");
  TeamTable table{};
  for (int team = 0; team < kTeamCount; ++team) {
    const auto first = static_cast<std::size_t>(TeamOffset(team, layout));
    std::copy_n(rom.begin() + static_cast<long>(first), kTeamRecordSize, table[static_cast<std::size_t>(team)].begin());
  }
  return table;
}

PatchEffect EffectOf(ByteView before, ByteView after, RomLayout layout) {
  PatchEffect effect;
  effect.before = TableOfBytes(before, layout);
  effect.after = TableOfBytes(after, layout, "the patched file");
  effect.sizeBefore = before.size();
  effect.sizeAfter = after.size();
  const std::size_t common = std::min(before.size(), after.size());
  for (std::size_t at = 0; at < common;) {
    if (before[at] == after[at] || InRecords(at, layout)) {
      ++at;
      continue;
    }
    const std::size_t first = at;
    while (at < common && before[at] != after[at] && !InRecords(at, layout)) ++at;
    effect.outside.push_back({first, at});
  }
  return effect;
}

std::string OutsideRunText(const ByteRun& run) {
  const std::uint64_t size = run.end - run.first;
  const std::string where = size == 1 ? Hex(run.first) : Hex(run.first) + "-" + Hex(run.end - 1);
  return "also changes " + where + ", " + GroupedNumber(size) + (size == 1 ? " byte" : " bytes") +
         " outside the team records";
}

std::string SizeChangeText(std::uint64_t before, std::uint64_t after) {
  if (before == after) return "";
  return std::string("the file ") + (after > before ? "grows" : "shrinks") + " from " + GroupedNumber(before) + " to " +
         GroupedNumber(after) + " bytes";
}

std::vector<std::string> EffectLines(const PatchEffect& effect) {
  std::vector<std::string> lines;
  for (const ValueChange& change : ChangedValues(effect.before, effect.after)) lines.push_back(ChangeText(change));
  for (const ByteRun& run : effect.outside) lines.push_back(OutsideRunText(run));
  if (std::string size = SizeChangeText(effect.sizeBefore, effect.sizeAfter); !size.empty())
    lines.push_back(std::move(size));
  return lines;
}

}  // namespace zelvano::patch
