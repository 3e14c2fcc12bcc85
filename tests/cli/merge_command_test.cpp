// merge BASE INPUT... --output OUT: patches and edited copies of one ROM made into one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_fixture.h"
#ifndef _WIN32
#include "support/common_patcher.h"
#endif

namespace zelvano::testing {
namespace {

// The base, and three edits of it: a.ips and b.bps set Reihou member 2 SPEED differently and
// agree on Nekketsu member 1 HP; c.nes, an edited copy, changes bytes outside the team records.
class MergeCommand : public TeamsProgram {
protected:
  void SetUp() override {
    TeamsProgram::SetUp();
    WriteFile(At("base.nes"), SampleRom());
    Bytes a = SampleRom(), b = SampleRom(), c = SampleRom();
    a[StatOffset(2, 2, 1)] = 60;
    b[StatOffset(2, 2, 1)] = 61;
    a[StatOffset(0, 1, 0)] = b[StatOffset(0, 1, 0)] = 99;
    b[StatOffset(4, 5, 3)] = 7;
    for (std::size_t i = 0x20; i < 0x30; ++i) c[i] ^= 0xFF;
    WriteFile(At("a.nes"), a);
    WriteFile(At("b.nes"), b);
    WriteFile(At("c.nes"), c);
    ASSERT_EQ(Run({"patch", "base.nes", "a.nes", "--output", "a.ips"}).status, 0);
    ASSERT_EQ(Run({"patch", "base.nes", "b.nes", "--output", "b.bps"}).status, 0);
    // What the merge must give with the later input preferred.
    merged_ = b;
    for (std::size_t i = 0x20; i < 0x30; ++i) merged_[i] = c[i];
  }
  Bytes merged_;
};

const std::string kSpeed = "Reihou member 2 SPEED: 60 in a.ips, 61 in b.bps";
// a.ips read after the header would set Nekketsu member 5 HP and Rengou member 1 SPEED instead.
std::string CannotTell() {
  const Bytes rom = SampleRom();
  const auto value = [&](int team, int member, int c) { return std::to_string(rom[StatOffset(team, member, c)]); };
  return "a.ips: an IPS patch cannot tell which header it was made for; applied as written, and --patch-layout "
         "after-header reads it as made on a headerless dump:\n"
         "  as written: Nekketsu member 1 HP: " +
         value(0, 1, 0) + " -> 99\n  as written: Reihou member 2 SPEED: " + value(2, 2, 1) +
         " -> 60\n  made on a headerless dump: Nekketsu member 5 HP: " + value(0, 5, 0) +
         " -> 99\n  made on a headerless dump: Rengou member 1 SPEED: " + value(3, 1, 1) + " -> 60\n";
}

TEST_F(MergeCommand, ConflictsAreListedAndNothingIsWrittenUnlessTheLaterIsPreferred) {
  const ProgramRun refused = Run({"merge", "base.nes", "a.ips", "b.bps", "c.nes", "--output", "out.nes"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, kSpeed + "\n");
  EXPECT_EQ(refused.err,
            CannotTell() + "zelvano-teams: 1 conflict; nothing written (--prefer last takes the later input's)\n");
  EXPECT_FALSE(std::filesystem::exists(At("out.nes")));

  const ProgramRun preferred =
      Run({"merge", "base.nes", "a.ips", "b.bps", "c.nes", "--output", "out.nes", "--prefer", "last"});
  EXPECT_EQ(preferred.status, 0) << preferred.err;
  EXPECT_EQ(preferred.out, kSpeed + "; 61 taken\n");
  EXPECT_EQ(ReadFile(At("out.nes")), merged_);
  // What a person sees of it: every value the inputs set, the later one where they disagree.
  EXPECT_EQ(Run({"diff", "base.nes", "out.nes"}).out,
            "Nekketsu member 1 HP: " + std::to_string(SampleRom()[StatOffset(0, 1, 0)]) +
                " -> 99\nReihou member 2 SPEED: " + std::to_string(SampleRom()[StatOffset(2, 2, 1)]) +
                " -> 61\nOklahoma member 5 DEFENSE: " + std::to_string(SampleRom()[StatOffset(4, 5, 3)]) + " -> 7\n");
}

TEST_F(MergeCommand, BytesOutsideTheRecordsAreTakenFromTheOneInputThatChangesThem) {
  Bytes d = SampleRom();
  for (std::size_t i = 0x2C; i < 0x34; ++i) d[i] = 0x11;
  d[0x8000] ^= 1;
  WriteFile(At("d.nes"), d);
  const ProgramRun clash = Run({"merge", "base.nes", "c.nes", "d.nes", "--output", "out.nes"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.out, "0x2C-0x2F, outside the team records: changed differently by c.nes and d.nes\n");
  EXPECT_FALSE(std::filesystem::exists(At("out.nes")));

  // Each input's own bytes, where only it changes them; the same change twice is no conflict.
  ASSERT_EQ(Run({"merge", "base.nes", "b.bps", "c.nes", "c.nes", "--output", "out.nes"}).status, 0);
  EXPECT_EQ(ReadFile(At("out.nes")), merged_);
}

TEST_F(MergeCommand, TheOutputIsAPatchOfTheBaseWhenItsNameOrFormatSays) {
  for (const auto& [output, format] :
       {std::pair<std::string, std::string>{"m.ips", ""}, {"m.bps", ""}, {"m.bin", "bps"}, {"m.patch", "ips"}}) {
    std::vector<std::string> arguments = {"merge", "base.nes", "b.bps", "c.nes", "--output", output};
    if (!format.empty()) arguments.insert(arguments.end(), {"--format", format});
    const ProgramRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << output << run.err;
    const Bytes patch = ReadFile(At(output));
    const std::string signature = format.empty() ? output.substr(2) : format;
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + (signature == "ips" ? 5 : 4)),
              signature == "ips" ? "PATCH" : "BPS1")
        << output;
    ASSERT_EQ(Run({"apply", "base.nes", output, "--output", output + ".nes"}).status, 0) << output;
    EXPECT_EQ(ReadFile(At(output + ".nes")), merged_) << output;
  }
#ifndef _WIN32
  // The common patcher applies the merged patches to the base to the same bytes.
  const std::filesystem::path script = CommonPatcherScript(ZELVANO_PEERS_DIR);
  if (!std::filesystem::exists(script)) GTEST_SKIP() << "no " << script.string() << ": nothing to compare with";
  const std::string flips = BuildCommonPatcher(ZELVANO_PEERS_DIR, ZELVANO_PEER_BUILD "/flips");
  ASSERT_TRUE(std::filesystem::exists(flips)) << flips;
  for (const char* patch : {"m.ips", "m.bps"}) {
    const std::string command = flips + " --apply --exact " + At(patch) + " " + At("base.nes") + " " +
                                At(std::string("flips-") + patch + ".nes") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << patch;
    EXPECT_EQ(ReadFile(At(std::string("flips-") + patch + ".nes")), merged_) << patch;
  }
#endif
}

TEST_F(MergeCommand, AllOrNothingLikeEveryOutput) {
  WriteFile(At("taken.nes"), Bytes{'k', 'e', 'e', 'p'});
  const ProgramRun exists = Run({"merge", "base.nes", "b.bps", "--output", "taken.nes"});
  EXPECT_EQ(exists.status, 1);
  EXPECT_EQ(exists.err, "zelvano-teams: taken.nes already exists; --overwrite replaces it\n");
  EXPECT_EQ(ReadFile(At("taken.nes")), (Bytes{'k', 'e', 'e', 'p'}));
  const ProgramRun input = Run({"merge", "base.nes", "b.bps", "c.nes", "--output", "c.nes", "--overwrite"});
  EXPECT_EQ(input.status, 1);
  EXPECT_EQ(input.err, "zelvano-teams: c.nes is the same file as c.nes; write to another file\n");
  // A patch for another file stops the merge before anything is written.
  const ProgramRun foreign = Run({"merge", "c.nes", "b.bps", "--output", "out.nes"});
  EXPECT_EQ(foreign.status, 1);
  EXPECT_TRUE(foreign.err.starts_with("zelvano-teams: b.bps: the patch was made for another file: CRC-32 "))
      << foreign.err;
  EXPECT_FALSE(std::filesystem::exists(At("out.nes")));
  ASSERT_EQ(Run({"merge", "base.nes", "b.bps", "c.nes", "--output", "taken.nes", "--overwrite"}).status, 0);
  EXPECT_EQ(ReadFile(At("taken.nes")), merged_);
}

}  // namespace
}  // namespace zelvano::testing
