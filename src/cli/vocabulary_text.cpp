/*
 * Builds the wording shared by help, messages and file keys from the core's constants and name
 * arrays, so that a changed name or count shows up in each text made here.
 */
#include "cli/vocabulary_text.h"

#include "cli/table_edit.h"
#include "core/team_table.h"

namespace zelvano::cli {

std::string ValueRangeText() { return std::to_string(kMinValue) + " to " + std::to_string(kMaxValue); }

std::string TeamNumberText() { return "1 to " + std::to_string(kTeamCount); }

std::string MemberNumberText() { return "1 to " + std::to_string(kMembersPerTeam); }

std::string TeamNameList() {
  std::string list;
  for (const std::string_view name : kTeamNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

// `team` counts from 0 and is not checked here, so callers pass 0 to kTeamCount - 1.
std::string TeamName(int team) { return std::string(kTeamNames[static_cast<std::size_t>(team)]); }

std::string TeamWord(int team) { return Lower(TeamName(team)); }

std::string StatKey(int c) { return Lower(std::string(kCharacteristicNames[static_cast<std::size_t>(c)])); }

std::string StatNameRow() {
  std::string row;
  for (const std::string_view name : kCharacteristicNames) row += (row.empty() ? "" : " ") + std::string(name);
  return row;
}

std::string StatKeyList(std::string_view lastJoin) {
  std::string list;
  // With four stats and "or", nothing precedes the first, ", " the second and third, and " or "
  // the last.
  for (int c = 0; c < kCharacteristicCount; ++c)
    list += (c == 0 ? "" : c + 1 < kCharacteristicCount ? ", " : " " + std::string(lastJoin) + " ") + StatKey(c);
  return list;
}

}  // namespace zelvano::cli
