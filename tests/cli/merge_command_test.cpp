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

// What merge takes as an edited copy is what it can read as a copy of BASE: a ROM by the core's
// rule, in BASE's layout, holding the team records. Anything else is refused before anything is
// written, named by its kind where it has one, and no input's change is dropped for it.
TEST_F(MergeCommand, AnEditedCopyIsARomInTheLayoutOfTheBase) {
  const Bytes rom = SampleRom();
  const Bytes dump(rom.begin() + 16, rom.end());
  WriteFile(At("empty.nes"), {});
  WriteFile(At("short.nes"), Bytes(rom.begin() + 16, rom.begin() + 31));
  WriteFile(At("bare.nes"), Bytes(rom.begin(), rom.begin() + 16));
  WriteFile(At("copy.7z"), {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4});
  WriteFile(At("copy.ups"), {'U', 'P', 'S', '1', 0x80, 0x80});
  WriteFile(At("copy.dump"), dump);
  WriteFile(At("base.dump"), dump);
  // The same ROM with a trainer declared and put after its header: its records lie 512 bytes on.
  Bytes trained = rom;
  trained[6] |= 0x04;
  trained.insert(trained.begin() + 16, 512, 0xEA);
  WriteFile(At("trained.nes"), trained);
  const std::string noHeader =
      " has no iNES header, so it is not opened as an NES ROM. An edited copy has the layout of BASE, and base.nes "
      "has its 16-byte iNES header.\n";
  const struct {
    const char* base;
    const char* input;
    std::string err;
  } rows[] = {
      {"base.nes", "empty.nes", "zelvano-teams: empty.nes" + noHeader},
      {"base.nes", "short.nes", "zelvano-teams: short.nes" + noHeader},
      {"base.nes", "copy.dump", "zelvano-teams: copy.dump" + noHeader},
      {"base.nes", "bare.nes", "zelvano-teams: bare.nes: Read beyond end of file.\n"},
      {"base.nes", "copy.7z", "zelvano-teams: copy.7z is a 7z archive, not a ROM: take the .nes out of it first.\n"},
      {"base.nes", "copy.ups",
       "zelvano-teams: copy.ups is a UPS patch, not a ROM: apply it to the ROM it was made for, then open the "
       "result.\n"},
      {"base.nes", "trained.nes",
       "zelvano-teams: trained.nes: declares a 512-byte trainer after its header, and base.nes none, so its records "
       "lie elsewhere: an edited copy has the layout of BASE\n"},
      {"base.dump", "c.nes",
       "zelvano-teams: c.nes has an iNES header, so it is not a dump without one. An edited copy has the layout of "
       "BASE, and base.dump has none.\n"},
  };
  for (const auto& row : rows) {
    const ProgramRun run = Run({"merge", row.base, "b.bps", row.input, "--output", "out.nes", "--prefer", "last"});
    EXPECT_EQ(run.status, 1) << row.input;
    EXPECT_EQ(run.out, "") << row.input;
    EXPECT_EQ(run.err, row.err) << row.input;
    EXPECT_FALSE(std::filesystem::exists(At("out.nes"))) << row.input;
  }

  // A dump's edited copy merges with a dump's patch; the common patcher applies the merged patch to
  // the same bytes.
  Bytes edited = dump;
  edited[StatOffset(2, 2, 1) - 16] = 60;
  edited[0x100] ^= 0xFF;
  WriteFile(At("edited.dump"), edited);
  Bytes grown = dump;
  grown.insert(grown.end(), 300, 0x42);
  WriteFile(At("grown.dump"), grown);
  ASSERT_EQ(Run({"patch", "base.dump", "grown.dump", "--whole", "--headerless", "--output", "grow.bps"}).status, 0);
  const ProgramRun run = Run({"merge", "base.dump", "edited.dump", "grow.bps", "--output", "merged.ips"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Bytes merged = grown;
  merged[StatOffset(2, 2, 1) - 16] = 60;
  merged[0x100] ^= 0xFF;
  ASSERT_EQ(Run({"apply", "base.dump", "merged.ips", "--output", "merged.dump", "--patch-layout", "as-written"}).status,
            0);
  EXPECT_EQ(ReadFile(At("merged.dump")), merged);
  if (const auto common = CommonPatcherResult("merged.ips", "base.dump")) {
    EXPECT_EQ(*common, merged);
  }
}

// An input of another size than BASE's changes the whole file from the shorter end on: a change
// past its end is no longer the base's byte to merge into, so the two inputs conflict, whichever
// of them is a patch; what is within the shorter end merges as any change does.
class MergeOfAnotherSize : public TeamsProgram {
protected:
  void SetUp() override {
    TeamsProgram::SetUp();
    base_ = Pattern(0x20010);
    std::copy_n(SampleRom().begin(), 4, base_.begin());
    WriteFile(At("base.nes"), base_);
    WriteFile(At("cut.nes"), Bytes(base_.begin(), base_.begin() + 0x1B000));
    Bytes pastCut = base_, team = base_;
    pastCut[0x1F000] ^= 0xFF;
    team[StatOffset(2, 2, 1)] = 60;
    WriteFile(At("far.nes"), pastCut);
    WriteFile(At("team.nes"), team);
    ASSERT_EQ(Run({"patch", "base.nes", "cut.nes", "--whole", "--output", "cut.ips"}).status, 0);
    ASSERT_EQ(Run({"patch", "base.nes", "far.nes", "--whole", "--output", "far.ips"}).status, 0);
    ASSERT_EQ(Run({"patch", "base.nes", "team.nes", "--output", "team.bps"}).status, 0);
  }
  Bytes base_;
};

TEST_F(MergeOfAnotherSize, AChangePastAnotherInputsEndIsAConflict) {
  const struct {
    std::vector<std::string> inputs;
    bool prefer;
    std::string out;
    Bytes merged;
  } rows[] = {
      {{"cut.ips", "far.ips"}, false, "0x1F000, past the end of cut.ips (110,592 bytes): changed by far.ips\n", {}},
      {{"far.nes", "cut.nes"}, false, "0x1F000, past the end of cut.nes (110,592 bytes): changed by far.nes\n", {}},
      {{"cut.ips", "far.ips"},
       true,
       "0x1F000, past the end of cut.ips (110,592 bytes): changed by far.ips; far.ips's taken\n",
       ReadFile(At("far.nes"))},
      {{"far.nes", "cut.nes"},
       true,
       "0x1F000, past the end of cut.nes (110,592 bytes): changed by far.nes; cut.nes's taken\n",
       ReadFile(At("cut.nes"))},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments = {"merge", "base.nes"};
    arguments.insert(arguments.end(), row.inputs.begin(), row.inputs.end());
    arguments.insert(arguments.end(), {"--output", "out.nes", "--overwrite"});
    if (row.prefer) arguments.insert(arguments.end(), {"--prefer", "last"});
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.out, row.out) << row.inputs[0];
    if (!row.prefer) {
      EXPECT_EQ(run.status, 1) << row.inputs[0];
      EXPECT_EQ(run.err, "zelvano-teams: 1 conflict; nothing written (--prefer last takes the later input's)\n");
      EXPECT_FALSE(std::filesystem::exists(At("out.nes")));
      continue;
    }
    EXPECT_EQ(run.status, 0) << row.inputs[0] << run.err;
    EXPECT_EQ(ReadFile(At("out.nes")), row.merged) << row.inputs[0];
    std::filesystem::remove(At("out.nes"));
  }
  // Two sizes are a conflict of the size.
  Bytes grown = base_;
  grown.resize(base_.size() + 0x1000, 0x42);
  WriteFile(At("grown.nes"), grown);
  const ProgramRun sizes = Run({"merge", "base.nes", "cut.nes", "grown.nes", "--output", "out.nes"});
  EXPECT_EQ(sizes.status, 1);
  EXPECT_EQ(sizes.out, "the file's size: 110,592 bytes in cut.nes, 135,184 bytes in grown.nes\n");
}

TEST_F(MergeOfAnotherSize, WhatLiesWithinTheShorterEndMergesAsAnyChange) {
  Bytes merged(base_.begin(), base_.begin() + 0x1B000);
  merged[StatOffset(2, 2, 1)] = 60;
  for (const char* cut : {"cut.ips", "cut.nes"}) {
    const ProgramRun run = Run({"merge", "base.nes", "team.bps", cut, "--output", "merged.ips", "--overwrite"});
    ASSERT_EQ(run.status, 0) << cut << run.err;
    EXPECT_EQ(run.out, "") << cut;
    ASSERT_EQ(Run({"apply", "base.nes", "merged.ips", "--output", "merged.nes", "--overwrite"}).status, 0);
    EXPECT_EQ(ReadFile(At("merged.nes")), merged) << cut;
  }
  EXPECT_EQ(Run({"diff", "base.nes", "merged.nes"}).out,
            "Reihou member 2 SPEED: " + std::to_string(base_[StatOffset(2, 2, 1)]) + " -> 60\n");
  if (const auto common = CommonPatcherResult("merged.ips", "base.nes")) {
    EXPECT_EQ(*common, merged);
  }
}

}  // namespace
}  // namespace zelvano::testing
