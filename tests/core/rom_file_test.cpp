/*
 * Checks how one team's 20-byte record is read from and written into a ROM file, and the error
 * text when that fails. A test lays out bytes at the fixture's romPath_, then calls Rom(),
 * ReadOutcome or WriteOutcome, which work on whatever that path names at that moment, so the path
 * and the file come first. The outcome calls give "ok" or the error's text, which lets one
 * comparison cover both. Parameterised suites repeat the same steps over short files, bad paths
 * and failures that must name the caller's file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "host/in_place_write.h"
#include "support/named_row.h"
#include "rom_access_fixture.h"
#include "host/whole_file.h"

namespace zelvano {
namespace {

using testing::PrintTo;

using testing::Bytes;
using testing::kTableEnd;
using testing::Pattern;
using testing::ReadFile;
using testing::RomAccess;
using testing::WriteFile;

TEST_F(RomAccess, ReadsEachTeamsTwentyBytesAtItsOffset) {
  const Bytes rom = Pattern(kTableEnd + 16);
  WriteFile(romPath_, rom);
  for (int team = 0; team < kTeamCount; ++team) {
    const TeamRecordBytes record = Rom().ReadTeam(team);
    const auto offset = static_cast<std::size_t>(TeamOffset(team));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), rom.begin() + static_cast<long>(offset))) << kTeamNames[team];
  }
}

TEST_F(RomAccess, SecondRecordStartsRightAfterTheFirst) {
  const Bytes rom = Pattern(kTableEnd);
  WriteFile(romPath_, rom);
  EXPECT_EQ(Rom().ReadTeam(1)[0], rom[0x1AC85 + kTeamRecordSize]);
}

TEST_F(RomAccess, HeaderAndContentAreNeverExamined) {
  Bytes rom(kTableEnd, 0xEE);  // no iNES header at all
  WriteFile(romPath_, rom);
  // Byte 19 is the last of team 4's record, at 0x1ACD5 + 19 = 0x1ACE8, so the far end of the table
  // is reached with no valid header in front.
  EXPECT_EQ(Rom().ReadTeam(4)[19], 0xEE);
}

struct ShortFile {
  // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
  // underscores, and each value in a suite needs its own.
  const char* name;
  std::size_t length;
  int team;
};

class RomFileTooShort : public RomAccess, public ::testing::WithParamInterface<ShortFile> {};

TEST_P(RomFileTooShort, FailsWithReadBeyondEnd) {
  WriteFile(romPath_, Pattern(GetParam().length));
  EXPECT_EQ(ReadOutcome(GetParam().team), "Read beyond end of file");
}

// Team 0's record fills 0x1AC85 to 0x1AC98, so a file needs 0x1AC85 + 20 bytes to hold it. A
// length of 0x1AC85 leaves none of the record, + 10 half of it and + 19 all but one byte. With +
// 20 team 0 would fit, but the last case asks for team 4, which starts at 0x1ACD5, past that end.
INSTANTIATE_TEST_SUITE_P(Cases, RomFileTooShort,
                         ::testing::Values(ShortFile{"Empty", 0, 0}, ShortFile{"EndsAtTheOffset", 0x1AC85, 0},
                                           ShortFile{"EndsInsideTheRecord", 0x1AC85 + 10, 0},
                                           ShortFile{"OneByteShort", 0x1AC85 + 19, 0},
                                           ShortFile{"LongEnoughForFirstTeamNotLast", 0x1AC85 + 20, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RomAccess, ExactlyLongEnoughForLastTeamReads) {
  WriteFile(romPath_, Pattern(kTableEnd));
  EXPECT_EQ(ReadOutcome(4), "ok");
}

struct BadPath {
  const char* name;
  std::string relative;  // empty: the temporary folder itself
  std::string expected;
};

class RomFileBadPath : public RomAccess, public ::testing::WithParamInterface<BadPath> {};

TEST_P(RomFileBadPath, FailsAtTheOpenForReadingAndWriting) {
  WriteFile(folder_ / "plain.nes", Pattern(kTableEnd));
  romPath_ = GetParam().relative.empty() ? folder_.path().string() : folder_ / GetParam().relative;
  EXPECT_EQ(ReadOutcome(0), GetParam().expected);
  EXPECT_EQ(WriteOutcome(0, 1), GetParam().expected);
  // MissingFile is the case where an open for writing could have created the file, since its
  // folder exists; the refused write must leave nothing behind.
  if (GetParam().expected == "File not found") {
    EXPECT_FALSE(std::filesystem::exists(romPath_));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RomFileBadPath,
                         ::testing::Values(BadPath{"MissingFile", "absent.nes", "File not found"},
                                           BadPath{"MissingFolder", "absent/game.nes", "Invalid filename"},
                                           BadPath{"FileUsedAsFolder", "plain.nes/game.nes", "Invalid filename"},
                                           BadPath{"FolderAsFile", "", "File access denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RomAccess, DeletedAfterChoosingFailsWithFileNotFound) {
  WriteFile(romPath_, Pattern(kTableEnd));
  // This first read shows the file was good, so the failures below come from its removal and from
  // opening the path anew at each call.
  ASSERT_EQ(ReadOutcome(0), "ok");
  std::filesystem::remove(romPath_);
  EXPECT_EQ(ReadOutcome(0), "File not found");
  EXPECT_EQ(WriteOutcome(0, 1), "File not found");
}

TEST_F(RomAccess, WriteChangesExactlyTheTeamsTwentyBytes) {
  // The 4096 bytes after the table make a cut at the end of the record, or a write running past
  // it, visible.
  const Bytes before = Pattern(kTableEnd + 4096);
  for (const int team : {0, 4}) {
    // Team 0's write would count as a stray change in team 4's round, so each round starts from
    // the original bytes.
    WriteFile(romPath_, before);
    ASSERT_EQ(WriteOutcome(team, 0xA5), "ok");
    const Bytes after = ReadFile(romPath_);
    ASSERT_EQ(after.size(), before.size()) << kTeamNames[team];
    const auto offset = static_cast<std::size_t>(TeamOffset(team));
    for (std::size_t i = 0; i < after.size(); ++i) {
      const bool inside = i >= offset && i < offset + kTeamRecordSize;
      ASSERT_EQ(after[i], inside ? 0xA5 : before[i]) << kTeamNames[team] << " byte " << i;
    }
  }
}

TEST_F(RomAccess, WriteIntoShortFileEndsItWithTheRecord) {
  WriteFile(romPath_, Pattern(100));
  // Unlike a read, a write past the end grows the file: team 2 starts at 0x1ACAD, so 100 bytes
  // become 0x1ACAD + 20 = 0x1ACC1.
  ASSERT_EQ(WriteOutcome(2, 0x3C), "ok");
  const Bytes after = ReadFile(romPath_);
  ASSERT_EQ(after.size(), static_cast<std::size_t>(TeamOffset(2)) + kTeamRecordSize);
  EXPECT_TRUE(std::all_of(after.end() - kTeamRecordSize, after.end(), [](auto b) { return b == 0x3C; }));
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 100), Pattern(100));
}

TEST_F(RomAccess, FillIsNotRunWhenTheOpenFails) {
  bool filled = false;
  // Nothing is written to romPath_ here, so the open fails; it must come before the fill, whose
  // work would otherwise be done for no file.
  EXPECT_THROW(Rom().WriteTeam(0, [&](TeamRecordBytes&) { filled = true; }), RomIoError);
  EXPECT_FALSE(filled);
}

TEST_F(RomAccess, FailingFillWritesNothing) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(romPath_, before);
  EXPECT_THROW(Rom().WriteTeam(3,
                               [](TeamRecordBytes& record) {
                                 // The record is changed before the throw, so a write made in
                                 // spite of the exception would leave twenty ones in the file.
                                 record.fill(1);
                                 throw std::runtime_error("refused");
                               }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(romPath_), before);
}

struct FailingStep {
  const char* name;
  const char* file;  // in the temporary folder, where short.nes is 100 bytes long
  std::function<void(const std::string& path)> step;
  const char* expected;  // what() alone, as the window shows it
};

class FileStepFailure : public RomAccess, public ::testing::WithParamInterface<FailingStep> {};

// A front end that names files gets the name from the failure itself, the one its caller gave
// (never a temporary file's), while the text stays the window's.
TEST_P(FileStepFailure, NamesTheFileTheCallerGave) {
  WriteFile(folder_ / "short.nes", Pattern(100));
  const std::string path = folder_ / GetParam().file;
  try {
    GetParam().step(path);
    ADD_FAILURE() << "no failure";
  } catch (const RomIoError& error) {
    // One side is made a std::string because two plain char pointers would be compared by address,
    // not by text.
    EXPECT_EQ(error.what(), std::string(GetParam().expected));
    EXPECT_EQ(error.path(), path);
  }
}

void UpdateNothing(const std::string& path) {
  // Returning the table unchanged leaves only the file work to fail.
  TeamTableFile(path).UpdateTable([](const TeamTable& table) { return table; });
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FileStepFailure,
    ::testing::Values(FailingStep{"ReadMissing", "absent.nes",
                                  [](const std::string& path) { TeamTableFile(path).ReadTable(); }, "File not found"},
                      FailingStep{"ReadShort", "short.nes",
                                  [](const std::string& path) { TeamTableFile(path).ReadTeam(0); },
                                  "Read beyond end of file"},
                      FailingStep{"ReadWholeMissing", "absent.nes",
                                  [](const std::string& path) { ReadWholeFile(path); }, "File not found"},
                      FailingStep{"UpdateMissing", "absent.nes", UpdateNothing, "File not found"},
                      FailingStep{"UpdateShort", "short.nes", UpdateNothing, "Read beyond end of file"},
                      FailingStep{"WriteWholeInMissingFolder", "absent/out.ips",
                                  [](const std::string& path) {
                                    WriteWholeFile(path, Bytes{1, 2, 3}, false);
                                  },
                                  "Invalid filename"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvano
