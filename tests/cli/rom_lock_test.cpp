#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "cli_fixture.h"
#include "support/named_row.h"
#include "host/in_place_write.h"
#include "support/run_program.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "support/started_program.h"
#endif

namespace zelvano::testing {
namespace {

// Another writer holds the ROM's lock (this test, through the core's own in-place file) while
// zelvano-teams runs as a second process.
using RomLock = TeamsProgram;

TEST_F(RomLock, ASecondWriterWaitsThenGivesUpAndReadersAreNotKeptOut) {
  InPlaceFile holder(rom_);
  const ProgramRun show = Run({"show", "game.nes", "nekketsu"});
  EXPECT_EQ(show.status, 0) << show.err;
  for (const std::vector<std::string>& writer :
       {std::vector<std::string>{"set", "game.nes", "nekketsu", "1", "hp", "1"},
        std::vector<std::string>{"apply", "game.nes", "patch.ips", "--in-place"}}) {
    if (writer[0] == "apply") {
      const Bytes ips = {'P', 'A', 'T', 'C', 'H', 0, 0, 0x10, 0, 1, 0x33, 'E', 'O', 'F'};
      WriteFile(At("patch.ips"), ips);
    }
    const ProgramRun run = Run(writer);
    EXPECT_EQ(run.status, 1) << writer[0];
    EXPECT_EQ(run.err, "zelvano-teams: game.nes: another program is writing this file; gave up after 5 seconds\n")
        << writer[0];
    EXPECT_EQ(ReadFile(rom_), SampleRom()) << writer[0];
  }
}

// Two runs wait on one lock; each re-reads the records once it holds it, so neither change is lost.
TEST_F(RomLock, TwoWritersAtOnceBothLand) {
  TempFolder first, second;
  std::optional<InPlaceFile> holder(std::in_place, rom_);
  ProgramRun a, b;
  std::thread runA([&] { a = RunProgram(program_, {"set", rom_, "nekketsu", "1", "hp", "1"}, first.path()); });
  std::thread runB([&] { b = RunProgram(program_, {"set", rom_, "nekketsu", "2", "speed", "2"}, second.path()); });
  // Both have started and are waiting for the lock by now; they go one after the other once it is free.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  holder.reset();
  runA.join();
  runB.join();
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)),
            (std::map<std::size_t, int>{{StatOffset(0, 1, 0), 1}, {StatOffset(0, 2, 1), 2}}));
}

#ifndef _WIN32
// A ROM cut short by a program that takes no lock, while a writer holds the lock and waits for
// the reader of its undo patch (a FIFO): records past the new end are not written into a hole.
struct Cut {
  const char* name;
  std::vector<std::string> arguments;
  std::size_t cutTo;
  int status;
  std::string err;
  std::map<std::size_t, int> changed;  // against the file as it was cut
};

class RomCutWhileLocked : public TeamsProgram, public ::testing::WithParamInterface<Cut> {};

TEST_P(RomCutWhileLocked, WritesOnlyWhatStillLiesInsideTheFile) {
  const Cut& row = GetParam();
  const std::string edit = "team,member,speed\nReihou,2,61\nRengou,1,62\n";
  WriteFile(At("edit.csv"), Bytes(edit.begin(), edit.end()));
  ASSERT_EQ(::mkfifo(At("undo.ips").c_str(), 0600), 0);
  std::vector<std::string> arguments = row.arguments;
  for (const char* extra : {"--undo-patch", "undo.ips"}) arguments.push_back(extra);
  StartedProgram program(program_, arguments, folder_.path(), {}, {}, At("err.txt"));
  ASSERT_TRUE(program.started());
  // The change lines are flushed once the records are read under the lock, before the undo patch.
  ASSERT_NE(program.ReadOutputUntil("Reihou member 2 SPEED:").find("Reihou member 2 SPEED:"), std::string::npos);
  std::filesystem::resize_file(rom_, row.cutTo);
  const Bytes cut = ReadFile(rom_);
  ReadFile(At("undo.ips"));  // lets the writer go on
  EXPECT_EQ(program.Wait(), row.status);
  EXPECT_EQ(SlurpText(At("err.txt")), row.err);
  EXPECT_EQ(Differences(cut, ReadFile(rom_)), row.changed);
}

using testing::PrintTo;

INSTANTIATE_TEST_SUITE_P(
    Writers, RomCutWhileLocked,
    ::testing::Values(Cut{"SetRecordCutOff",
                          {"set", "game.nes", "reihou", "2", "speed", "60"},
                          kTableStart + 2 * kTeamRecordSize + 5,
                          1,
                          "zelvano-teams: game.nes: the file was cut to " +
                              std::to_string(kTableStart + 2 * kTeamRecordSize + 5) +
                              " bytes after it was read, leaving Reihou outside it; nothing was written\n",
                          {}},
                      Cut{"ImportRecordsCutOff",
                          {"import", "game.nes", "edit.csv"},
                          kTableStart,
                          1,
                          "zelvano-teams: game.nes: the file was cut to " + std::to_string(kTableStart) +
                              " bytes after it was read, leaving Reihou, Rengou outside it; nothing was written\n",
                          {}},
                      Cut{"CutPastTheRecordsStillWritten",
                          {"set", "game.nes", "reihou", "2", "speed", "60"},
                          kTableEnd,
                          0,
                          "",
                          {{StatOffset(2, 2, 1), 60}}}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace zelvano::testing
