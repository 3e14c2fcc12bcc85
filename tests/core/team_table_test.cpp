/*
 * Pins the arithmetic that places a team's record in the ROM, writes that offset as text, and
 * turns a position from 1 to 20 into a member and a characteristic and back.
 */
#include "core/team_table.h"

#include <gtest/gtest.h>

namespace zelvano {
namespace {

TEST(TeamTable, OffsetsAreContiguousRecordsFromTableStart) {
  const std::int64_t expected[kTeamCount] = {0x1AC85, 0x1AC99, 0x1ACAD, 0x1ACC1, 0x1ACD5};
  for (int team = 0; team < kTeamCount; ++team) {
    EXPECT_EQ(TeamOffset(team), expected[team]) << kTeamNames[team];
    EXPECT_EQ(TeamOffset(team), 0x1AC85 + team * kTeamRecordSize) << kTeamNames[team];
  }
}

TEST(TeamTable, OffsetsAreDollarHexTexts) {
  EXPECT_EQ(TeamOffsets[0], "$1ac85");
  EXPECT_EQ(TeamOffsets[4], "$1acd5");
}

TEST(TeamTable, PositionsMapRowByMemberAndColumnByCharacteristic) {
  struct Row {
    int position, member, characteristic;
  };
  // Each member takes four positions, so position = (member - 1) * 4 + characteristic + 1: member
  // 3 with characteristic 2 gives 8 + 2 + 1 = 11.
  for (const Row row : {Row{1, 1, 0}, Row{4, 1, 3}, Row{5, 2, 0}, Row{11, 3, 2}, Row{17, 5, 0}, Row{20, 5, 3}}) {
    EXPECT_EQ(MemberOfPosition(row.position), row.member) << row.position;
    EXPECT_EQ(CharacteristicOfPosition(row.position), row.characteristic) << row.position;
    EXPECT_EQ(PositionOf(row.member, row.characteristic), row.position) << row.position;
  }
}

}  // namespace
}  // namespace zelvano
