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

// The text in lower case (ASCII), for names and extensions given in any case.
std::string Lower(std::string text);

// Team index for a name in any case or a number 1 to 5; throws DataError naming the text.
int ParseTeam(std::string_view text);

// Member 1 to 5 from the project's integer syntax; throws DataError naming the text.
int ParseMember(std::string_view text);

// Characteristic for "hp", "speed", "power" or "defense" in any case; -1 when it is none.
int FindCharacteristic(std::string_view text);

// A value in 0 to 255 from the project's integer syntax; throws DataError naming the text.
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
