#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "named_row.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "rom_io_error.h"
#include "team_record_io.h"
#include "temp_folder.h"

namespace zelvano {
namespace {

using testing::PrintTo;

using testing::Bytes;
using testing::Pattern;
using testing::ReadFile;
using testing::RunInChild;
using testing::TempFolder;
using testing::WriteFile;

constexpr std::size_t kTableEnd = 0x1AC85 + kTeamCount * kTeamRecordSize;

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

std::string ReadOutcome(int team) {
  return Outcome([team] { ReadTeamRecord(team); });
}

std::string WriteOutcome(int team, std::uint8_t value) {
  return Outcome([team, value] { WriteTeamRecord(team, [value](TeamRecordBytes& record) { record.fill(value); }); });
}

std::size_t OpenDescriptorCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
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

TEST_F(RomAccess, ReadsEachTeamsTwentyBytesAtItsOffset) {
  const Bytes rom = Pattern(kTableEnd + 16);
  WriteFile(RomFileName, rom);
  for (int team = 0; team < kTeamCount; ++team) {
    ReadTeamRecord(team);
    const auto offset = static_cast<std::size_t>(TeamOffset(team));
    EXPECT_TRUE(std::equal(TeamRecord.begin(), TeamRecord.end(), rom.begin() + static_cast<long>(offset)))
        << kTeamNames[team];
    EXPECT_EQ(RomFile.state(), RomFileObject::State::Closed);
  }
}

TEST_F(RomAccess, SecondRecordStartsRightAfterTheFirst) {
  const Bytes rom = Pattern(kTableEnd);
  WriteFile(RomFileName, rom);
  ReadTeamRecord(1);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, RomFileTooShort,
    ::testing::Values(ShortFile{"Empty", 0, 0}, ShortFile{"EndsAtTheOffset", 0x1AC85, 0},
                      ShortFile{"EndsInsideTheRecord", 0x1AC85 + 10, 0},
                      ShortFile{"OneByteShort", 0x1AC85 + 19, 0},
                      ShortFile{"LongEnoughForFirstTeamNotLast", 0x1AC85 + 20, 4}),
    [](const auto& info) { return std::string(info.param.name); });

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
  WriteFile(folder_ / "plain.nes", Pattern(kTableEnd));
  RomFileName = GetParam().relative.empty() ? folder_.path().string() : folder_ / GetParam().relative;
  EXPECT_EQ(ReadOutcome(0), GetParam().expected);
  EXPECT_EQ(WriteOutcome(0, 1), GetParam().expected);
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
  ASSERT_EQ(after.size(), static_cast<std::size_t>(TeamOffset(2)) + kTeamRecordSize);
  EXPECT_TRUE(std::all_of(after.end() - kTeamRecordSize, after.end(), [](auto b) { return b == 0x3C; }));
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 100), Pattern(100));
}

TEST_F(RomAccess, FillRunsOnTheOpenPositionedFileBeforeTheWrite) {
  WriteFile(RomFileName, Pattern(kTableEnd));
  RomFileObject::State seen = RomFileObject::State::Closed;
  WriteTeamRecord(0, [&](TeamRecordBytes& record) {
    seen = RomFile.state();
    record.fill(9);
  });
  EXPECT_EQ(seen, RomFileObject::State::OpenForWrite);
}

TEST_F(RomAccess, FillIsNotRunWhenTheOpenFails) {
  bool filled = false;
  EXPECT_THROW(WriteTeamRecord(0, [&](TeamRecordBytes&) { filled = true; }), RomIoError);
  EXPECT_FALSE(filled);
}

TEST_F(RomAccess, FailingFillWritesNothing) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(RomFileName, before);
  EXPECT_THROW(WriteTeamRecord(3, [](TeamRecordBytes& record) {
                 record.fill(1);
                 throw std::runtime_error("refused");
               }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(RomFileName), before);
}

TEST_F(RomAccess, FailuresLeaveNoDescriptorBehind) {
  WriteFile(RomFileName, Pattern(0x1AC85 + 5));
  const std::size_t before = OpenDescriptorCount();
  for (int i = 0; i < 1000; ++i) {
    EXPECT_THROW(ReadTeamRecord(0), RomIoError);
    EXPECT_THROW(WriteTeamRecord(0, [](TeamRecordBytes&) { throw std::runtime_error("no"); }),
                 std::runtime_error);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(RomFile.state(), RomFileObject::State::Closed);
}

TEST_F(RomAccess, ReadOnlyFileReadsButRefusesTheWrite) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(RomFileName, before);
  ASSERT_EQ(::chmod(RomFileName.c_str(), 0444), 0);
  const auto outcome = RunInChild([] { return "read " + ReadOutcome(0) + ", write " + WriteOutcome(0, 7); },
                                  /*unprivileged=*/true);
  if (!outcome) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
  EXPECT_EQ(*outcome, "read ok, write 5 File access denied");
  EXPECT_EQ(ReadFile(RomFileName), before);
}

TEST_F(RomAccess, FullDiskFailsWithDiskFull) {
  // A tiny file system of its own, filled up, in a child's private mount namespace.
  const std::string mountPoint = folder_ / "small";
  std::filesystem::create_directory(mountPoint);
  const auto outcome = RunInChild(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=8k") != 0)
          return std::string("no mount");
        RomFileName = mountPoint + "/game.nes";
        WriteFile(RomFileName, {});
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 8 && filler.write(block.data(), 4096); ++i) {
        }
        filler.close();
        return WriteOutcome(0, 1);
      },
      /*unprivileged=*/false);
  ASSERT_TRUE(outcome.has_value());
  if (*outcome == "no mount") GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  EXPECT_EQ(*outcome, "101 Disk full");
}

// Opens that would block for ever or read endlessly; the child is killed if one hangs.
TEST_F(RomAccess, SpecialFilesAreRefusedPromptly) {
  const std::string fifo = folder_ / "pipe.nes";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string deviceLink = folder_ / "zero.nes";
  std::filesystem::create_symlink("/dev/zero", deviceLink);
  for (const std::string& path : {fifo, std::string("/dev/zero"), deviceLink}) {
    const auto outcome = RunInChild(
        [&] {
          ::alarm(5);
          RomFileName = path;
          return ReadOutcome(0) + ", " + WriteOutcome(0, 1);
        },
        /*unprivileged=*/false);
    ASSERT_TRUE(outcome.has_value()) << path << " hung or crashed";
    EXPECT_EQ(*outcome, "5 File access denied, 5 File access denied") << path;
  }
}

TEST_F(RomAccess, LinkToARomReadsAndWritesIt) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(folder_ / "real.nes", before);
  std::filesystem::create_symlink(folder_ / "real.nes", RomFileName);
  ASSERT_EQ(ReadOutcome(1), "ok");
  EXPECT_TRUE(std::equal(TeamRecord.begin(), TeamRecord.end(), before.begin() + TeamOffset(1)));
  ASSERT_EQ(WriteOutcome(1, 0x5A), "ok");
  EXPECT_EQ(ReadFile(folder_ / "real.nes")[static_cast<std::size_t>(TeamOffset(1))], 0x5A);
}

TEST_F(RomAccess, NoFreeDescriptorFailsWithTooManyOpenFiles) {
  WriteFile(RomFileName, Pattern(kTableEnd));
  const auto outcome = RunInChild(
      [] {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return std::string("setrlimit failed");
        return ReadOutcome(0);
      },
      /*unprivileged=*/false);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, "4 Too many open files");
}

}  // namespace
}  // namespace zelvano
