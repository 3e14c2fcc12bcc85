#pragma once

// A ROM in a temporary folder, reached through the core's TeamTableFile, as every front end does.

#include <gtest/gtest.h>

#include <string>

#include "host/rom_io_error.h"
#include "core/team_table_file.h"
#include "support/temp_folder.h"

namespace zelvano::testing {

inline constexpr std::size_t kTableEnd = 0x1AC85 + kTeamCount * kTeamRecordSize;

// Runs `step` and returns the RomIoError's message, or "ok".
template <typename Step>
std::string Outcome(Step step) {
  try {
    step();
    return "ok";
  } catch (const RomIoError& error) {
    return error.what();
  }
}

class RomAccess : public ::testing::Test {
protected:
  // The ROM at romPath_, as it is named when the call is made.
  TeamTableFile Rom() const { return TeamTableFile(romPath_); }

  std::string ReadOutcome(int team) const {
    return Outcome([&] { Rom().ReadTeam(team); });
  }

  std::string WriteOutcome(int team, std::uint8_t value) const {
    return Outcome([&] { Rom().WriteTeam(team, [value](TeamRecordBytes& record) { record.fill(value); }); });
  }

  TempFolder folder_;
  std::string romPath_ = folder_ / "game.nes";
};

}  // namespace zelvano::testing
