#include "patch/patch_merge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/hex.h"
#include "core/message_text.h"
#include "patch/patch_effect.h"

namespace zelvano::patch {

namespace {

// Where each team's record starts in a file of `layout`, found once: a byte's team value is
// asked of every byte several inputs change.
class RecordPlaces {
public:
  explicit RecordPlaces(RomLayout layout) {
    for (int team = 0; team < kTeamCount; ++team)
      first_[static_cast<std::size_t>(team)] = static_cast<std::uint64_t>(TeamOffset(team, layout));
  }
  // The team value at byte `at`, as (team, record position 1 to 20); nothing outside the records.
  std::optional<std::pair<int, int>> ValueAt(std::uint64_t at) const {
    for (int team = 0; team < kTeamCount; ++team) {
      const std::uint64_t first = first_[static_cast<std::size_t>(team)];
      if (at >= first && at < first + kTeamRecordSize) return std::make_pair(team, static_cast<int>(at - first) + 1);
    }
    return std::nullopt;
  }

private:
  std::array<std::uint64_t, kTeamCount> first_{};
};

// True when each of the eight bytes at `a` differs from the one at `b` in the same place.
bool AllDiffer(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  const std::uint64_t v = x ^ y;  // a zero byte where they are alike
  return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) == 0;
}

// The runs of bytes at which one input's file differs from the base, in order, up to `limit`:
// bytes the base lacks (a longer file's) are all changes; a shorter file's missing bytes are
// none, its cut being a matter of its size.
class ChangedRuns {
public:
  ChangedRuns(ByteView base, ByteView result, std::uint64_t limit)
      : base_(base), result_(result), common_(std::min(base.size(), result.size())), limit_(limit) {}

  // The first run at or after `from`: [first, end), first == end == limit when there is none.
  ByteRun Next(std::uint64_t from) const {
    std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(from, common_));
    // Eight bytes at a time through the long unchanged stretches.
    while (at + 8 <= common_ && std::memcmp(base_.data() + at, result_.data() + at, 8) == 0) at += 8;
    while (at < common_ && base_[at] == result_[at]) ++at;
    std::uint64_t first = std::max<std::uint64_t>(at, from);
    std::uint64_t end = first;
    if (first < common_) {
      // Eight bytes at a time while none of them is the base's.
      while (end + 8 <= common_ && AllDiffer(base_.data() + end, result_.data() + end)) end += 8;
      while (end < common_ && base_[end] != result_[end]) ++end;
      if (end == common_ && common_ == base_.size()) end = result_.size();  // a longer file's bytes follow on
    } else if (result_.size() > base_.size() && std::max<std::uint64_t>(first, base_.size()) < result_.size()) {
      first = std::max<std::uint64_t>(first, base_.size());
      end = result_.size();
    } else {
      first = end = limit_;
    }
    first = std::min(first, limit_);
    return {first, std::min(end, limit_)};
  }

  // The last byte before `end` that differs from the base's, or nothing.
  std::optional<std::uint64_t> LastBefore(std::uint64_t end) const {
    std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(end, common_));
    while (at >= 8 && std::memcmp(base_.data() + at - 8, result_.data() + at - 8, 8) == 0) at -= 8;
    while (at > 0 && base_[at - 1] == result_[at - 1]) --at;
    if (at == 0) return std::nullopt;
    return at - 1;
  }

private:
  ByteView base_;
  ByteView result_;
  std::size_t common_;
  std::uint64_t limit_;
};

std::string Names(const std::vector<std::size_t>& which, const std::vector<MergeInput>& inputs) {
  std::string names;
  for (std::size_t i = 0; i < which.size(); ++i)
    names += (i == 0 ? "" : i + 1 == which.size() ? " and " : ", ") + inputs[which[i]].name;
  return names;
}

std::string Where(std::uint64_t first, std::uint64_t end) {
  return end - first == 1 ? Hex(first) : Hex(first) + "-" + Hex(end - 1);
}

// The size the merged file takes: each input whose size differs from the base's sets it, and so
// does one that changes bytes past a shorter input's end (it keeps the base's size there). Where
// they disagree, each is named; `size` is the last one's.
struct SizeClaims {
  std::uint64_t size;
  std::vector<std::string> conflicts;
};
SizeClaims ClaimSizes(ByteView base, const std::vector<MergeInput>& inputs, bool preferLast) {
  const std::uint64_t baseSize = base.size();
  std::vector<std::size_t> claimants;
  std::vector<std::uint64_t> claims;
  std::vector<std::string> passes;  // unsized inputs' changes past a shorter input's end
  std::vector<std::size_t> sized;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].result.size() != baseSize) sized.push_back(i);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::uint64_t size = inputs[i].result.size();
    if (size != baseSize) {
      claimants.push_back(i);
      claims.push_back(size);
      continue;
    }
    // An input of the base's size that changes a byte a shorter input cuts off: the result would
    // depend on which is taken.
    const ChangedRuns runs(base, inputs[i].result, baseSize);
    bool passesCut = false;
    for (const std::size_t k : sized) {
      const std::uint64_t cut = inputs[k].result.size();
      if (cut >= baseSize) continue;
      const ByteRun first = runs.Next(cut);
      if (first.first >= baseSize) continue;
      passesCut = true;
      passes.push_back(Where(first.first, *runs.LastBefore(baseSize) + 1) + ", past the end of " + inputs[k].name +
                       " (" + GroupedNumber(cut) + " bytes): changed by " + inputs[i].name);
    }
    if (passesCut) {
      claimants.push_back(i);
      claims.push_back(baseSize);
    }
  }
  SizeClaims result{claims.empty() ? baseSize : claims.back(), {}};
  if (std::all_of(claims.begin(), claims.end(), [&](std::uint64_t claim) { return claim == claims.front(); }))
    return result;
  const std::string taken = preferLast ? "; " + inputs[claimants.back()].name + "'s taken" : "";
  std::vector<std::uint64_t> sizes;
  for (const std::size_t k : sized) sizes.push_back(inputs[k].result.size());
  if (std::any_of(sizes.begin(), sizes.end(), [&](std::uint64_t size) { return size != sizes.front(); })) {
    std::string line = "the file's size:";
    for (std::size_t k = 0; k < sized.size(); ++k)
      line += (k == 0 ? " " : ", ") + GroupedNumber(sizes[k]) + " bytes in " + inputs[sized[k]].name;
    result.conflicts.push_back(line + taken);
  }
  for (const std::string& pass : passes) result.conflicts.push_back(pass + taken);
  return result;
}

}  // namespace

namespace {

// Merge with the base's bytes in `merged`, which becomes the merged file: the sweep below reads
// the base only at or past the byte it has come to, and writes only before it, so it may write
// over the base as it goes.
MergeResult MergeInto(Bytes& merged, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast) {
  const std::size_t baseSize = merged.size();
  SizeClaims sizes = ClaimSizes(merged, inputs, preferLast);
  MergeResult result;
  result.conflicts = std::move(sizes.conflicts);
  const std::uint64_t size = sizes.size;
  if (size > baseSize) merged.resize(static_cast<std::size_t>(size), 0);
  const ByteView base(merged.data(), baseSize);
  const RecordPlaces records(layout);
  // Outside the records, a run of bytes where inputs disagree is one line.
  std::optional<std::pair<std::uint64_t, std::vector<std::size_t>>> clash;  // its first byte and the inputs
  const auto endClash = [&](std::uint64_t end) {
    if (!clash) return;
    result.conflicts.push_back(Where(clash->first, end) + ", outside the team records: changed differently by " +
                               Names(clash->second, inputs) +
                               (preferLast ? "; " + inputs[clash->second.back()].name + "'s taken" : ""));
    clash.reset();
  };

  // The inputs' changed runs, swept in order: where one input changes bytes alone they are copied
  // from it; only where several change the same bytes is each byte looked at.
  std::vector<ChangedRuns> changes;
  std::vector<ByteRun> runs;
  for (const MergeInput& input : inputs) {
    changes.emplace_back(base, input.result, size);
    runs.push_back(changes.back().Next(0));
  }
  std::vector<std::size_t> active, changers;
  for (std::uint64_t at = 0;;) {
    std::uint64_t first = size;
    for (const ByteRun& run : runs) first = std::min(first, run.first);
    if (first >= size) break;
    if (first > at) endClash(at);
    active.clear();
    std::uint64_t end = size;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].first <= first) {
        active.push_back(i);
        end = std::min(end, runs[i].end);
      } else {
        end = std::min(end, runs[i].first);
      }
    }
    if (active.size() == 1) {
      endClash(first);
      const Bytes& from = inputs[active.front()].result;
      std::copy(from.begin() + static_cast<long>(first), from.begin() + static_cast<long>(end),
                merged.begin() + static_cast<long>(first));
    } else {
      for (std::uint64_t byte = first; byte < end; ++byte) {
        const std::uint8_t taken = inputs[active.back()].result[byte];  // the later input's, where they disagree
        merged[byte] = taken;
        const bool disagree =
            std::any_of(active.begin(), active.end(), [&](std::size_t i) { return inputs[i].result[byte] != taken; });
        const std::optional<std::pair<int, int>> value = records.ValueAt(byte);
        if (!disagree || value) endClash(byte);
        if (!disagree) continue;
        // Inputs that write the same byte as one another are still each named where they disagree.
        changers = active;
        if (value) {
          std::string line =
              ValueNameText(value->first, MemberOfPosition(value->second), CharacteristicOfPosition(value->second)) +
              ":";
          for (std::size_t k = 0; k < changers.size(); ++k)
            line += (k == 0 ? " " : ", ") + std::to_string(inputs[changers[k]].result[byte]) + " in " +
                    inputs[changers[k]].name;
          result.conflicts.push_back(line + (preferLast ? "; " + std::to_string(taken) + " taken" : ""));
        } else if (!clash) {
          clash.emplace(byte, changers);
        } else {
          for (const std::size_t i : changers)
            if (std::find(clash->second.begin(), clash->second.end(), i) == clash->second.end())
              clash->second.push_back(i);
          std::sort(clash->second.begin(), clash->second.end());
        }
      }
    }
    at = end;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].end <= at)
        runs[i] = changes[i].Next(at);
      else
        runs[i].first = std::max(runs[i].first, at);  // what is left of it
    }
  }
  endClash(size);
  if (preferLast || result.conflicts.empty()) {
    merged.resize(static_cast<std::size_t>(size));
    result.merged = std::move(merged);
  }
  return result;
}

}  // namespace

MergeResult Merge(ByteView base, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast) {
  Bytes merged(base.begin(), base.end());
  return MergeInto(merged, layout, inputs, preferLast);
}

MergeResult Merge(Bytes&& base, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast) {
  return MergeInto(base, layout, inputs, preferLast);
}

}  // namespace zelvano::patch
