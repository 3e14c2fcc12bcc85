#include "patch/patch_merge.h"

#include <algorithm>
#include <optional>

#include "core/hex.h"
#include "core/message_text.h"

namespace zelvano::patch {

namespace {

// The team value at byte `at`, as (team, record position 1 to 20); nothing outside the records.
std::optional<std::pair<int, int>> ValueAt(std::uint64_t at, RomLayout layout) {
  for (int team = 0; team < kTeamCount; ++team) {
    const auto first = static_cast<std::uint64_t>(TeamOffset(team, layout));
    if (at >= first && at < first + kTeamRecordSize) return std::make_pair(team, static_cast<int>(at - first) + 1);
  }
  return std::nullopt;
}

// The byte input `result` holds at `at`, or nothing when it does not change that byte of `base`.
std::optional<std::uint8_t> ChangeAt(ByteView base, ByteView result, std::size_t at) {
  if (at >= result.size()) return std::nullopt;  // a shorter file's cut is its size's business
  if (at < base.size() && base[at] == result[at]) return std::nullopt;
  return result[at];
}

std::string Names(const std::vector<std::size_t>& which, const std::vector<MergeInput>& inputs) {
  std::string names;
  for (std::size_t i = 0; i < which.size(); ++i)
    names += (i == 0 ? "" : i + 1 == which.size() ? " and " : ", ") + inputs[which[i]].name;
  return names;
}

}  // namespace

MergeResult Merge(ByteView base, RomLayout layout, const std::vector<MergeInput>& inputs, bool preferLast) {
  MergeResult result;
  // The size: set by each input that changes it.
  std::uint64_t size = base.size();
  std::vector<std::size_t> sizers;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].result.size() != base.size()) sizers.push_back(i);
  if (!sizers.empty()) size = inputs[sizers.back()].result.size();
  const bool sizesDiffer =
      std::any_of(sizers.begin(), sizers.end(), [&](std::size_t i) { return inputs[i].result.size() != size; });
  if (sizesDiffer) {
    std::string line = "the file's size:";
    for (std::size_t k = 0; k < sizers.size(); ++k)
      line += (k == 0 ? " " : ", ") + GroupedNumber(inputs[sizers[k]].result.size()) + " bytes in " +
              inputs[sizers[k]].name;
    result.conflicts.push_back(line + (preferLast ? "; " + inputs[sizers.back()].name + "'s taken" : ""));
  }

  Bytes merged(static_cast<std::size_t>(size), 0);
  std::copy_n(base.begin(), std::min<std::size_t>(base.size(), merged.size()), merged.begin());
  // Outside the records, a run of bytes where inputs disagree is one line.
  std::optional<std::pair<std::size_t, std::vector<std::size_t>>> clash;  // its first byte and the inputs
  const auto endClash = [&](std::size_t end) {
    if (!clash) return;
    const std::string where = end - clash->first == 1 ? Hex(clash->first) : Hex(clash->first) + "-" + Hex(end - 1);
    result.conflicts.push_back(where + ", outside the team records: changed differently by " +
                               Names(clash->second, inputs) +
                               (preferLast ? "; " + inputs[clash->second.back()].name + "'s taken" : ""));
    clash.reset();
  };
  std::vector<std::size_t> changers;
  for (std::size_t at = 0; at < merged.size(); ++at) {
    changers.clear();
    std::optional<std::uint8_t> taken;
    bool disagree = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::optional<std::uint8_t> change = ChangeAt(base, inputs[i].result, at);
      if (!change) continue;
      if (taken && *taken != *change) disagree = true;
      changers.push_back(i);
      taken = change;
    }
    if (taken) merged[at] = *taken;  // the later input's, where they disagree
    const std::optional<std::pair<int, int>> value = ValueAt(at, layout);
    if (!disagree || value) endClash(at);
    if (!disagree) continue;
    if (value) {
      std::string line =
          ValueNameText(value->first, MemberOfPosition(value->second), CharacteristicOfPosition(value->second)) + ":";
      for (std::size_t k = 0; k < changers.size(); ++k)
        line +=
            (k == 0 ? " " : ", ") + std::to_string(inputs[changers[k]].result[at]) + " in " + inputs[changers[k]].name;
      result.conflicts.push_back(line + (preferLast ? "; " + std::to_string(*taken) + " taken" : ""));
    } else if (!clash) {
      clash.emplace(at, changers);
    } else {
      for (const std::size_t i : changers)
        if (std::find(clash->second.begin(), clash->second.end(), i) == clash->second.end()) clash->second.push_back(i);
      std::sort(clash->second.begin(), clash->second.end());
    }
  }
  endClash(merged.size());
  if (preferLast || result.conflicts.empty()) result.merged = std::move(merged);
  return result;
}

}  // namespace zelvano::patch
