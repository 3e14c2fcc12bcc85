#include "vocabulary_text.h"

#include "table_edit.h"
#include "team_table.h"

namespace zelvano::cli {

std::string TeamNameList() {
  std::string list;
  for (const std::string_view name : kTeamNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

std::string TeamName(int team) { return std::string(kTeamNames[static_cast<std::size_t>(team)]); }

std::string TeamWord(int team) { return Lower(TeamName(team)); }

std::string StatKey(int c) { return Lower(std::string(kCharacteristicNames[static_cast<std::size_t>(c)])); }

std::string StatKeyList(std::string_view lastJoin) {
  std::string list;
  for (int c = 0; c < kCharacteristicCount; ++c)
    list += (c == 0 ? "" : c + 1 < kCharacteristicCount ? ", " : " " + std::string(lastJoin) + " ") + StatKey(c);
  return list;
}

}  // namespace zelvano::cli
