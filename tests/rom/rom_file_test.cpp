/*
 * Tests reading and writing one team's record in a ROM file on disk, through the shared
 * RomFileName, TeamRecord and RomFile. A test usually puts a file of known bytes into the
 * fixture's temporary folder, runs a read or a write, and compares the buffer, the bytes on disk
 * or the outcome text. The records lie back to back from 0x1AC85, and kTableEnd is the first
 * offset past the last one. The parameterized suites cover files that are too short and paths that
 * cannot be opened; the closing tests pin down when the fill callback runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "named_row.h"
#include "rom_access_fixture.h"

namespace zelvano {
namespace {

using testing::PrintTo;

using testing::Bytes;
using testing::kTableEnd;
using testing::Pattern;
using testing::ReadFile;
using testing::ReadOutcome;
using testing::RomAccess;
using testing::WriteFile;
using testing::WriteOutcome;

TEST_F(RomAccess, ReadsEachTeamsTwentyBytesAtItsOffset) {
  const Bytes rom = Pattern(kTableEnd + 16);
  WriteFile(RomFileName, rom);
  for (int team = 0; team < kTeamCount; ++team) {
    ReadTeamRecord(team);
    const auto offset = static_cast<std::size_t>(TeamOffset(team));
    EXPECT_TRUE(std::equal(TeamRecord.begin(), TeamRecord.end(), rom.begin() + static_cast<long>(offset)))
        << kTeamNames[team];
    // The file object is shared by the whole process, so a read that left it open would carry over
    // into the next team's.
    EXPECT_EQ(RomFile.state(), RomFileObject::State::Closed);
  }
}

TEST_F(RomAccess, SecondRecordStartsRightAfterTheFirst) {
  const Bytes rom = Pattern(kTableEnd);
  WriteFile(RomFileName, rom);
  ReadTeamRecord(1);
  // Team 1 starts at 0x1AC85 + 20 = 0x1AC99, with no gap after team 0.
  EXPECT_EQ(TeamRecord[0], rom[0x1AC85 + kTeamRecordSize]);
}

TEST_F(RomAccess, HeaderAndContentAreNeverExamined) {
  Bytes rom(kTableEnd, 0xEE);  // no iNES header at all
  WriteFile(RomFileName, rom);
  ReadTeamRecord(4);
  EXPECT_EQ(TeamRecord[19], 0xEE);
}

struct ShortFile {
  const char* name;
  std::size_t length;
  int team;
};

class RomFileTooShort : public RomAccess, public ::testing::WithParamInterface<ShortFile> {};

TEST_P(RomFileTooShort, FailsWithReadBeyondEnd) {
  WriteFile(RomFileName, Pattern(GetParam().length));
  EXPECT_EQ(ReadOutcome(GetParam().team), "100 Read beyond end of file");
}

// Team 0's record takes offsets 0x1AC85 to 0x1AC98, so a length of 0x1AC85 + 19 lacks its last
// byte. At 0x1AC85 + 20 team 0 would fit, but team 4 starts 80 bytes into the table, past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RomFileTooShort,
    ::testing::Values(ShortFile{"Empty", 0, 0}, ShortFile{"EndsAtTheOffset", 0x1AC85, 0},
                      ShortFile{"EndsInsideTheRecord", 0x1AC85 + 10, 0},
                      ShortFile{"OneByteShort", 0x1AC85 + 19, 0},
                      ShortFile{"LongEnoughForFirstTeamNotLast", 0x1AC85 + 20, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The boundary just beyond the short files: team 4's record ends at 0x1AC85 + 5 * 20 = 0x1ACE9,
// which is the file's length.
TEST_F(RomAccess, ExactlyLongEnoughForLastTeamReads) {
  WriteFile(RomFileName, Pattern(kTableEnd));
  EXPECT_EQ(ReadOutcome(4), "ok");
}

struct BadPath {
  const char* name;
  std::string relative;  // empty: the temporary folder itself
  std::string expected;
};

class RomFileBadPath : public RomAccess, public ::testing::WithParamInterface<BadPath> {};

TEST_P(RomFileBadPath, FailsAtTheOpenForReadingAndWriting) {
  // This must exist as a regular file, so that plain.nes/game.nes fails because a file stands
  // where a folder is needed.
  WriteFile(folder_ / "plain.nes", Pattern(kTableEnd));
  RomFileName = GetParam().relative.empty() ? folder_.path().string() : folder_ / GetParam().relative;
  EXPECT_EQ(ReadOutcome(0), GetParam().expected);
  EXPECT_EQ(WriteOutcome(0, 1), GetParam().expected);
  // Code 2 means the folder exists but the file does not, so a write that created files would
  // leave one here.
  if (GetParam().expected.starts_with("2 ")) {
    EXPECT_FALSE(std::filesystem::exists(RomFileName));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RomFileBadPath,
    ::testing::Values(BadPath{"MissingFile", "absent.nes", "2 File not found"},
                      BadPath{"MissingFolder", "absent/game.nes", "3 Invalid filename"},
                      BadPath{"FileUsedAsFolder", "plain.nes/game.nes", "3 Invalid filename"},
                      BadPath{"FolderAsFile", "", "5 File access denied"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RomAccess, DeletedAfterChoosingFailsWithFileNotFound) {
  WriteFile(RomFileName, Pattern(kTableEnd));
  ASSERT_EQ(ReadOutcome(0), "ok");
  std::filesystem::remove(RomFileName);
  EXPECT_EQ(ReadOutcome(0), "2 File not found");
  EXPECT_EQ(WriteOutcome(0, 1), "2 File not found");
}

TEST_F(RomAccess, WriteChangesExactlyTheTeamsTwentyBytes) {
  // The 4096 bytes after the table would reveal a write that cut the file off behind the record.
  const Bytes before = Pattern(kTableEnd + 4096);
  for (const int team : {0, 4}) {
    WriteFile(RomFileName, before);
    ASSERT_EQ(WriteOutcome(team, 0xA5), "ok");
    const Bytes after = ReadFile(RomFileName);
    ASSERT_EQ(after.size(), before.size()) << kTeamNames[team];
    const auto offset = static_cast<std::size_t>(TeamOffset(team));
    for (std::size_t i = 0; i < after.size(); ++i) {
      const bool inside = i >= offset && i < offset + kTeamRecordSize;
      ASSERT_EQ(after[i], inside ? 0xA5 : before[i]) << kTeamNames[team] << " byte " << i;
    }
  }
}

TEST_F(RomAccess, WriteIntoShortFileEndsItWithTheRecord) {
  WriteFile(RomFileName, Pattern(100));
  ASSERT_EQ(WriteOutcome(2, 0x3C), "ok");
  const Bytes after = ReadFile(RomFileName);
  // The 100-byte file grows to 0x1AC85 + 2 * 20 + 20 bytes. The bytes between the old end and the
  // record are not checked.
  ASSERT_EQ(after.size(), static_cast<std::size_t>(TeamOffset(2)) + kTeamRecordSize);
  EXPECT_TRUE(std::all_of(after.end() - kTeamRecordSize, after.end(), [](auto b) { return b == 0x3C; }));
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 100), Pattern(100));
}

TEST_F(RomAccess, FillRunsOnTheOpenPositionedFileBeforeTheWrite) {
  WriteFile(RomFileName, Pattern(kTableEnd));
  // Starts as Closed, so a fill that never ran would fail the check below.
  RomFileObject::State seen = RomFileObject::State::Closed;
  WriteTeamRecord(0, [&](TeamRecordBytes& record) {
    seen = RomFile.state();
    record.fill(9);
  });
  EXPECT_EQ(seen, RomFileObject::State::OpenForWrite);
}

// No file is created here, so RomFileName points at nothing and the open throws before the fill
// gets its turn.
TEST_F(RomAccess, FillIsNotRunWhenTheOpenFails) {
  bool filled = false;
  EXPECT_THROW(WriteTeamRecord(0, [&](TeamRecordBytes&) { filled = true; }), RomIoError);
  EXPECT_FALSE(filled);
}

TEST_F(RomAccess, FailingFillWritesNothing) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(RomFileName, before);
  // The fill changes the record before it throws, so the buffer is already altered when the file
  // must still be untouched. The exception has to reach the caller as a std::runtime_error.
  EXPECT_THROW(WriteTeamRecord(3, [](TeamRecordBytes& record) {
                 record.fill(1);
                 throw std::runtime_error("refused");
               }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(RomFileName), before);
}

}  // namespace
}  // namespace zelvano
