#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "cli_fixture.h"
#include "in_place_write.h"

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

}  // namespace
}  // namespace zelvano::testing
