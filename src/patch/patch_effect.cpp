#include "patch/patch_effect.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/hex.h"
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
  return EffectOf(before, layout, after, layout);
}

PatchEffect EffectOf(ByteView before, RomLayout layoutBefore, ByteView after, RomLayout layoutAfter) {
  PatchEffect effect;
  effect.before = TableOfBytes(before, layoutBefore);
  effect.after = TableOfBytes(after, layoutAfter, "the patched file");
  effect.layoutBefore = layoutBefore;
  effect.layoutAfter = layoutAfter;
  effect.sizeBefore = before.size();
  effect.sizeAfter = after.size();
  // Both hold every record, so both are longer than a header (and a trainer it declares).
  const auto headerOf = [](RomLayout layout) {
    return HasInesHeader(layout) ? static_cast<std::size_t>(kInesHeaderSize) : std::size_t{0};
  };
  // Where the game's data starts: what comes before the records' headerless offsets.
  const auto dataOf = [](RomLayout layout) {
    return static_cast<std::int64_t>(TeamOffset(0, layout) - TeamOffset(0, RomLayout::Headerless));
  };
  const std::size_t headerBefore = headerOf(layoutBefore);
  const std::size_t headerAfter = headerOf(layoutAfter);
  // Runs of `at` in [from, to) where `differs` holds, `same8(at)` saying that none of the eight
  // bytes from `at` differs, to pass the long unchanged stretches.
  const auto runs = [](std::size_t from, std::size_t to, auto differs, auto same8) {
    std::vector<ByteRun> found;
    for (std::size_t at = from; at < to;) {
      if (at + 8 <= to && same8(at)) {
        at += 8;
        continue;
      }
      if (!differs(at)) {
        ++at;
        continue;
      }
      const std::size_t first = at;
      while (at < to && differs(at)) ++at;
      found.push_back({first, at});
    }
    return found;
  };
  // Eight bytes of `after` from `at` against those of `before` `shift` bytes on.
  const auto same8 = [&](std::int64_t shift) {
    return [&, shift](std::size_t at) {
      return std::memcmp(before.data() + static_cast<std::int64_t>(at) + shift, after.data() + at, 8) == 0;
    };
  };
  if (headerBefore != 0 && headerAfter != 0)
    effect.header = runs(
        0, headerBefore, [&](std::size_t at) { return before[at] != after[at]; }, same8(0));
  // Each byte of the patched file after its header, against the byte of `before` that holds the
  // same place in the game's data; named at its place in the patched file.
  const std::int64_t shift = dataOf(layoutBefore) - dataOf(layoutAfter);
  const auto from = static_cast<std::size_t>(
      std::max<std::int64_t>(static_cast<std::int64_t>(headerAfter), static_cast<std::int64_t>(headerBefore) - shift));
  const auto to = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(after.size()),
                                                                  static_cast<std::int64_t>(before.size()) - shift));
  const InRecords inRecords(layoutAfter);
  effect.outside = runs(
      from, std::max(from, to),
      [&](std::size_t at) {
        return before[static_cast<std::size_t>(static_cast<std::int64_t>(at) + shift)] != after[at] && !inRecords(at);
      },
      same8(shift));
  return effect;
}

namespace {

// "0x10-0x8F, 128 bytes" (one byte: "0x10, 1 byte").
std::string RunText(const ByteRun& run) {
  const std::uint64_t size = run.end - run.first;
  const std::string where = size == 1 ? Hex(run.first) : Hex(run.first) + "-" + Hex(run.end - 1);
  return where + ", " + GroupedNumber(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

std::string OutsideRunText(const ByteRun& run) { return "also changes " + RunText(run) + " outside the team records"; }

std::string HeaderRunText(const ByteRun& run) { return "changes the iNES header: " + RunText(run); }

std::string HeaderChangeText(RomLayout before, RomLayout after) {
  if (before == after) return "";
  const std::int64_t moved = TeamOffset(0, after) - TeamOffset(0, before);
  const std::string lie = "so its records lie " + std::to_string(moved < 0 ? -moved : moved) + " bytes " +
                          (moved < 0 ? "earlier" : "later");
  if (!HasInesHeader(after)) return "changes the iNES header: the patched file has none, " + lie;
  if (!HasInesHeader(before)) return "changes the iNES header: the patched file has one, " + lie;
  return after == RomLayout::WithTrainer ? "changes the iNES header: the patched file declares a trainer, " + lie
                                         : "changes the iNES header: the patched file declares no trainer, " + lie;
}

std::string SizeChangeText(std::uint64_t before, std::uint64_t after) {
  if (before == after) return "";
  return std::string("the file ") + (after > before ? "grows" : "shrinks") + " from " + GroupedNumber(before) + " to " +
         GroupedNumber(after) + " bytes";
}

std::vector<std::string> EffectLines(const PatchEffect& effect) {
  std::vector<std::string> lines;
  for (const ValueChange& change : ChangedValues(effect.before, effect.after)) lines.push_back(ChangeText(change));
  if (std::string header = HeaderChangeText(effect.layoutBefore, effect.layoutAfter); !header.empty())
    lines.push_back(std::move(header));
  for (const ByteRun& run : effect.header) lines.push_back(HeaderRunText(run));
  for (const ByteRun& run : effect.outside) lines.push_back(OutsideRunText(run));
  if (std::string size = SizeChangeText(effect.sizeBefore, effect.sizeAfter); !size.empty())
    lines.push_back(std::move(size));
  return lines;
}

}  // namespace zelvano::patch
