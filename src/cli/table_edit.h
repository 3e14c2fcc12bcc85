#pragma once

// A set of values to put into the team table, each with the place it came from, so that an
// error can name it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "team_table_file.h"

namespace zelvano::cli {

struct ValueEdit {
  int team;            // 0 to 4
  int member;          // 1 to 5
  int characteristic;  // 0 HP, 1 SPEED, 2 POWER, 3 DEFENSE
  std::uint8_t value;
};

using TableEdit = std::vector<ValueEdit>;

// The text in lower case (ASCII): an extension given in any case, a name as a person types it.
std::string Lower(std::string text);

// Each reads a text by the core's one rule for every input (value_conversion.h: blanks around
// it ignored, names in any case, numbers in the integer syntax) and throws DataError naming it.

// Team index for a name or a number 1 to 5.
int ParseTeam(std::string_view text);

// Member 1 to 5.
int ParseMember(std::string_view text);

// Characteristic for "hp", "speed", "power" or "defense"; -1 when it is none (no throw).
int FindCharacteristic(std::string_view text);

// A value in 0 to 255.
std::uint8_t ParseValue(std::string_view text);

// The table with the edits put in, later ones over earlier ones.
TeamTable Applied(TeamTable table, const TableEdit& edit);

// "Nekketsu member 1 HP: 90 -> 120", one line each for every value that differs.
std::vector<std::string> DescribeChanges(const TeamTable& before, const TeamTable& after);

// The byte that holds the member's characteristic in a team's record.
inline std::uint8_t& ValueOf(TeamTable& table, int team, int member, int characteristic) {
  return table[static_cast<std::size_t>(team)][static_cast<std::size_t>(PositionOf(member, characteristic) - 1)];
}
inline std::uint8_t ValueOf(const TeamTable& table, int team, int member, int characteristic) {
  return table[static_cast<std::size_t>(team)][static_cast<std::size_t>(PositionOf(member, characteristic) - 1)];
}

}  // namespace zelvano::cli
