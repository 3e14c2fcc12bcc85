#pragma once

// A ROM in a temporary folder, reached through the window's process-wide file object.

#include <gtest/gtest.h>

#include <string>

#include "rom_io_error.h"
#include "team_record_io.h"
#include "temp_folder.h"

namespace zelvano::testing {

inline constexpr std::size_t kTableEnd = 0x1AC85 + kTeamCount * kTeamRecordSize;

// Runs `step` and returns the RomIoError's "code message", or "ok".
template <typename Step>
std::string Outcome(Step step) {
  try {
    step();
    return "ok";
  } catch (const RomIoError& error) {
    return std::to_string(error.code()) + " " + error.what();
  }
}

inline std::string ReadOutcome(int team) {
  return Outcome([team] { ReadTeamRecord(team); });
}

inline std::string WriteOutcome(int team, std::uint8_t value) {
  return Outcome([team, value] { WriteTeamRecord(team, [value](TeamRecordBytes& record) { record.fill(value); }); });
}

class RomAccess : public ::testing::Test {
protected:
  void SetUp() override {
    RomFileName = folder_ / "game.nes";
    TeamRecord.fill(0);
  }
  void TearDown() override { RomFileName.clear(); }

  TempFolder folder_;
};


}  // namespace zelvano::testing
