/*
 * Compares two tables value by value through ValueOf and words a single difference as text.
 */
#include "core/value_change.h"

#include "core/message_text.h"
#include "core/value_edit.h"

namespace zelvano {

std::vector<ValueChange> ChangedValues(const TeamTable& before, const TeamTable& after) {
  std::vector<ValueChange> changes;
  // Members count from 1, teams and characteristics from 0, because PositionOf takes one off the
  // member.
  for (int team = 0; team < kTeamCount; ++team)
    for (int member = 1; member <= kMembersPerTeam; ++member)
      for (int c = 0; c < kCharacteristicCount; ++c) {
        const std::uint8_t was = ValueOf(before, team, member, c);
        const std::uint8_t now = ValueOf(after, team, member, c);
        if (was != now) changes.push_back({team, member, c, was, now});
      }
  return changes;
}

std::string ChangeText(const ValueChange& change) {
  // std::to_string promotes the bytes to int, so 90 is written as digits and not as a character.
  return ValueNameText(change.team, change.member, change.characteristic) + ": " + std::to_string(change.before) +
         " -> " + std::to_string(change.after);
}

}  // namespace zelvano
