// What only a POSIX host can show: users, mounts, descriptors, FIFOs, devices and links.

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "rom_access_fixture.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::kTableEnd;
using testing::Pattern;
using testing::ReadFile;
using testing::RomAccess;
using testing::RunInChild;
using testing::WriteFile;

// Counts the entries of /proc/self/fd, so it needs Linux's /proc. Reading the folder takes a
// descriptor of its own, which adds the same one to each count; only the difference between two
// counts means anything.
std::size_t OpenDescriptorCount() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST_F(RomAccess, FailuresLeaveNoDescriptorBehind) {
  // The file ends 5 bytes into team 0's record, so it can be opened but the record cannot be read
  // whole.
  WriteFile(romPath_, Pattern(0x1AC85 + 5));
  const std::size_t before = OpenDescriptorCount();
  // The read and the write each fail a thousand times, so even a leak on just one of the two paths
  // shows in the count.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_THROW(Rom().ReadTeam(0), RomIoError);
    EXPECT_THROW(Rom().WriteTeam(0, [](TeamRecordBytes&) { throw std::runtime_error("no"); }), std::runtime_error);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// The fill step runs with the file open for writing, and the file is closed once it is written.
TEST_F(RomAccess, FillRunsOnTheOpenFileBeforeTheWriteAndNothingStaysOpen) {
  // kTableEnd is the offset just past the last team's record, so this is the shortest file that
  // holds the whole table.
  WriteFile(romPath_, Pattern(kTableEnd));
  const std::size_t before = OpenDescriptorCount();
  std::size_t during = 0;
  Rom().WriteTeam(0, [&](TeamRecordBytes& record) {
    during = OpenDescriptorCount();
    record.fill(9);
  });
  // Exactly one more than before: while the fill step runs, the ROM is open through a single
  // descriptor.
  EXPECT_EQ(during, before + 1);
  EXPECT_EQ(Rom().ReadTeam(0)[0], 9);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(RomAccess, ReadOnlyFileReadsButRefusesTheWrite) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(romPath_, before);
  ASSERT_EQ(::chmod(romPath_.c_str(), 0444), 0);
  // The child gives up its privileges because root may write to a file whatever its mode says, and
  // the write would then succeed.
  const auto outcome = RunInChild([this] { return "read " + ReadOutcome(0) + ", write " + WriteOutcome(0, 7); },
                                  /*unprivileged=*/true);
  if (!outcome) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
  EXPECT_EQ(*outcome, "read ok, write File access denied");
  // The refused write must leave the file's bytes as they were.
  EXPECT_EQ(ReadFile(romPath_), before);
}

TEST_F(RomAccess, FullDiskFailsWithDiskFull) {
  // A tiny file system of its own, filled up, in a child's private mount namespace.
  const std::string mountPoint = folder_ / "small";
  std::filesystem::create_directory(mountPoint);
  const auto outcome = RunInChild(
      [&] {
        // The order matters: the child first gets its own mount namespace, then makes every mount
        // in it private, and only then mounts the small file system. Without the second step the
        // new mount could spread to the host.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=8k") != 0)
          return std::string("no mount");
        romPath_ = mountPoint + "/game.nes";
        // The ROM is created empty before the disk is filled, so that the file exists to be
        // opened. Writing a record must then claim new space, which is no longer there.
        WriteFile(romPath_, {});
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Up to 8 blocks of 4 KiB are offered, 32 KiB against a limit of 8 KiB. The loop ends at
        // the first write that fails.
        for (int i = 0; i < 8 && filler.write(block.data(), 4096); ++i) {}
        filler.close();
        return WriteOutcome(0, 1);
      },
      /*unprivileged=*/false);
  ASSERT_TRUE(outcome.has_value());
  if (*outcome == "no mount") GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  EXPECT_EQ(*outcome, "Disk full");
}

// Opens that would block for ever or read endlessly; the child is killed if one hangs.
TEST_F(RomAccess, SpecialFilesAreRefusedPromptly) {
  const std::string fifo = folder_ / "pipe.nes";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string deviceLink = folder_ / "zero.nes";
  // The link shows that the check looks at what a name leads to, not at the link itself.
  std::filesystem::create_symlink("/dev/zero", deviceLink);
  for (const std::string& path : {fifo, std::string("/dev/zero"), deviceLink}) {
    // Opening a FIFO can wait for a partner at its other end, and /dev/zero never runs out. The
    // alarm ends a child that is still stuck after 5 seconds, which leaves no outcome to compare.
    const auto outcome = RunInChild(
        [&] {
          ::alarm(5);
          romPath_ = path;
          return ReadOutcome(0) + ", " + WriteOutcome(0, 1);
        },
        /*unprivileged=*/false);
    ASSERT_TRUE(outcome.has_value()) << path << " hung or crashed";
    EXPECT_EQ(*outcome, "File access denied, File access denied") << path;
  }
}

TEST_F(RomAccess, LinkToARomReadsAndWritesIt) {
  const Bytes before = Pattern(kTableEnd);
  WriteFile(folder_ / "real.nes", before);
  std::filesystem::create_symlink(folder_ / "real.nes", romPath_);
  ASSERT_EQ(ReadOutcome(1), "ok");
  const TeamRecordBytes record = Rom().ReadTeam(1);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), before.begin() + TeamOffset(1)));
  ASSERT_EQ(WriteOutcome(1, 0x5A), "ok");
  // Reads the real file by its own name, so the test passes only if the write went through the
  // link to its target.
  EXPECT_EQ(ReadFile(folder_ / "real.nes")[static_cast<std::size_t>(TeamOffset(1))], 0x5A);
}

TEST_F(RomAccess, NoFreeDescriptorFailsWithTooManyOpenFiles) {
  WriteFile(romPath_, Pattern(kTableEnd));
  const auto outcome = RunInChild(
      [this] {
        // With a limit of 0 the next open fails, while descriptors already open go on working. The
        // limit is set in a child because it would otherwise last into the tests that follow.
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return std::string("setrlimit failed");
        return ReadOutcome(0);
      },
      /*unprivileged=*/false);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, "Too many open files");
}

}  // namespace
}  // namespace zelvano
