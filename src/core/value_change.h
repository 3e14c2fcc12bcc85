#pragma once

// What differs between two states of the five team records, value by value: the changes a
// command prints and the page counts.

#include <cstdint>
#include <string>
#include <vector>

#include "core/team_table_file.h"

namespace zelvano {

// One value that differs.
struct ValueChange {
  int team;            // 0 to 4
  int member;          // 1 to 5
  int characteristic;  // 0 HP, 1 SPEED, 2 POWER, 3 DEFENSE
  std::uint8_t before;
  std::uint8_t after;

  friend bool operator==(const ValueChange&, const ValueChange&) = default;
};

// Every value that differs from `before` to `after`, in table order: team, member, stat.
std::vector<ValueChange> ChangedValues(const TeamTable& before, const TeamTable& after);

// "Nekketsu member 1 HP: 90 -> 120".
std::string ChangeText(const ValueChange& change);

}  // namespace zelvano
