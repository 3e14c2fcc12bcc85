/*
 * Lays out one team as a name line, a heading and a row for each member.
 */
#include "cli/table_view.h"

#include <cstdio>

#include "cli/table_edit.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

std::string ShowTeam(const TeamTable& table, int team) {
  std::string out = TeamName(team) + "\n";
  out += "  member   HP  SPEED  POWER  DEFENSE\n";
  char line[64];
  for (int member = 1; member <= kMembersPerTeam; ++member) {
    // The field widths follow the heading above: both come to 37 characters with the newline, well
    // inside `line`.
    std::snprintf(line, sizeof line, "  %6d %4d %6d %6d %8d\n", member, ValueOf(table, team, member, 0),
                  ValueOf(table, team, member, 1), ValueOf(table, team, member, 2), ValueOf(table, team, member, 3));
    out += line;
  }
  return out;
}

}  // namespace zelvano::cli
