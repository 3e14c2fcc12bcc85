#pragma once

// Values to put into the five team records, and the records with them put in: what the command
// line's readers produce and an editing session writes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/team_table.h"
#include "core/team_table_file.h"

namespace zelvano {

// One value for one member's characteristic.
struct ValueEdit {
  int team;            // 0 to 4
  int member;          // 1 to 5
  int characteristic;  // 0 HP, 1 SPEED, 2 POWER, 3 DEFENSE
  std::uint8_t value;
};

using TableEdit = std::vector<ValueEdit>;

// The byte that holds the member's characteristic in a team's record.
inline std::uint8_t& ValueOf(TeamTable& table, int team, int member, int characteristic) {
  return table[static_cast<std::size_t>(team)][static_cast<std::size_t>(PositionOf(member, characteristic) - 1)];
}
inline std::uint8_t ValueOf(const TeamTable& table, int team, int member, int characteristic) {
  return table[static_cast<std::size_t>(team)][static_cast<std::size_t>(PositionOf(member, characteristic) - 1)];
}

// The table with the edits put in, later ones over earlier ones.
TeamTable Applied(TeamTable table, const TableEdit& edit);

}  // namespace zelvano
