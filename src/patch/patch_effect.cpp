#include "patch/patch_effect.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "patch/hex.h"
#include "core/message_text.h"
#include "core/value_change.h"

namespace zelvano::patch {

namespace {

// Whether a byte lies in a team record, the records' places found once: it is asked of every
// byte that changes.
class InRecords {
public:
  explicit InRecords(RomLayout layout) {
    for (int team = 0; team < kTeamCount; ++team)
      first_[static_cast<std::size_t>(team)] = static_cast<std::uint64_t>(TeamOffset(team, layout));
  }
  bool operator()(std::uint64_t at) const {
    return std::any_of(first_.begin(), first_.end(),
                       [at](std::uint64_t first) { return at >= first && at < first + kTeamRecordSize; });
  }

private:
  std::array<std::uint64_t, kTeamCount> first_{};
};

}  // namespace

TeamTable TableOfBytes(ByteView rom, RomLayout layout) {
  TeamTable table{};
  for (int team = 0; team < kTeamCount; ++team) {
    const auto first = static_cast<std::size_t>(TeamOffset(team, layout));
    if (rom.size() < first + kTeamRecordSize)
      throw PatchError("the file has " + GroupedNumber(rom.size()) + " bytes, too short to hold the team records");
    std::copy_n(rom.begin() + static_cast<long>(first), kTeamRecordSize, table[static_cast<std::size_t>(team)].begin());
  }
  return table;
}

PatchEffect EffectOf(ByteView before, ByteView after, RomLayout layout) {
  PatchEffect effect;
  effect.before = TableOfBytes(before, layout);
  effect.after = TableOfBytes(after, layout);
  effect.sizeBefore = before.size();
  effect.sizeAfter = after.size();
  const std::size_t common = std::min(before.size(), after.size());
  const InRecords inRecords(layout);
  for (std::size_t at = 0; at < common;) {
    // Eight bytes at a time through the long unchanged stretches.
    if (at + 8 <= common && std::memcmp(before.data() + at, after.data() + at, 8) == 0) {
      at += 8;
      continue;
    }
    if (before[at] == after[at] || inRecords(at)) {
      ++at;
      continue;
    }
    const std::size_t first = at;
    while (at < common && before[at] != after[at] && !inRecords(at)) ++at;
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
