// apply where a patch was made on the other header layout, and the sizes a patch may have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/bps_by_hand.h"
#include "cli_fixture.h"

namespace zelvano::testing {
namespace {

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Headerless(const Bytes& rom) { return Bytes(rom.begin() + 16, rom.end()); }

// An IPS of one plain record.
Bytes OneRecordIps(std::size_t offset, const Bytes& bytes) {
  Bytes patch = Text("PATCH");
  patch.insert(patch.end(), {static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
                             static_cast<std::uint8_t>(offset), 0, static_cast<std::uint8_t>(bytes.size())});
  patch.insert(patch.end(), bytes.begin(), bytes.end());
  for (const char c : std::string("EOF")) patch.push_back(static_cast<std::uint8_t>(c));
  return patch;
}

constexpr const char* kCannotTell =
    "shared.ips: an IPS patch cannot tell which header it was made for; applied as written (--patch-layout "
    "headerless reads it as made on a headerless dump)\n";

class PatchLayoutCommands : public EditedRomProgram {
protected:
  void SetUp() override {
    EditedRomProgram::SetUp();
    WriteFile(At("clean.dump"), Headerless(SampleRom()));
    WriteFile(At("edited.dump"), Headerless(edited_));
  }
};

TEST_F(PatchLayoutCommands, ABpsMadeOnAHeaderlessDumpGoesAfterTheHeader) {
  ASSERT_EQ(Run({"patch", "clean.dump", "edited.dump", "--headerless", "--output", "dump.bps"}).status, 0);
  const ProgramRun out = Run({"apply", "clean.nes", "dump.bps", "--output", "out.nes"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "dump.bps was made for a headerless dump; applied after this ROM's header\n");
  EXPECT_EQ(ReadFile(At("out.nes")), edited_);

  const ProgramRun inPlace = Run({"apply", "game.nes", "dump.bps", "--in-place"});
  EXPECT_EQ(inPlace.status, 0);
  EXPECT_EQ(inPlace.err, out.err);
  EXPECT_EQ(ReadFile(rom_), edited_);
  // The same dump, as written, needs no word.
  const ProgramRun dump = Run({"apply", "clean.dump", "dump.bps", "--output", "out.dump"});
  EXPECT_EQ(dump.err, "");
  EXPECT_EQ(ReadFile(At("out.dump")), Headerless(edited_));
}

TEST_F(PatchLayoutCommands, ABpsMadeWithAHeaderIsRefusedForAHeaderlessDump) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "full.bps"}).status, 0);
  const Bytes dump = ReadFile(At("clean.dump"));
  for (const auto& arguments :
       {std::vector<std::string>{"apply", "clean.dump", "full.bps", "--output", "out.dump"},
        std::vector<std::string>{"apply", "clean.dump", "full.bps", "--in-place"},
        std::vector<std::string>{"apply", "clean.dump", "full.bps", "--in-place", "--patch-layout", "headered"}}) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.err.starts_with("zelvano-teams: full.bps: the patch was made for a copy with its 16-byte iNES "
                            "header (109,865 bytes, CRC-32 "))
        << run.err;
    EXPECT_TRUE(run.err.ends_with("); this dump has none, and the header's 16 bytes are not known\n")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(At("out.dump")));
    EXPECT_EQ(ReadFile(At("clean.dump")), dump);
  }
}

TEST_F(PatchLayoutCommands, AnIpsGoesWhereItsRecordsStayInsideTheTeamRecords) {
  // Nekketsu's first four members, written for a headerless dump: 16 bytes before the records.
  const Bytes values(16, 77);
  WriteFile(At("first.ips"), OneRecordIps(kTableStart - 16, values));
  const ProgramRun run = Run({"apply", "clean.nes", "first.ips", "--output", "out.nes"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "first.ips was made for a headerless dump; applied after this ROM's header\n");
  Bytes expected = SampleRom();
  std::fill_n(expected.begin() + static_cast<long>(kTableStart), 16, 77);
  EXPECT_EQ(ReadFile(At("out.nes")), expected);
  // What the records now hold, as a person reads them: Nekketsu's first four members, all 77.
  const std::string changes = Run({"diff", "clean.nes", "out.nes"}).out;
  EXPECT_TRUE(changes.starts_with("Nekketsu member 1 HP: " + std::to_string(SampleRom()[kTableStart]) + " -> 77\n"))
      << changes;
  EXPECT_EQ(std::count(changes.begin(), changes.end(), '\n'), 16) << changes;
}

TEST_F(PatchLayoutCommands, AnIpsThatCannotTellIsAppliedAsWrittenUnlessTheUserSays) {
  WriteFile(At("shared.ips"), OneRecordIps(StatOffset(2, 2, 1), {60}));
  const ProgramRun written = Run({"apply", "clean.nes", "shared.ips", "--output", "written.nes"});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.err, kCannotTell);
  EXPECT_EQ(Differences(SampleRom(), ReadFile(At("written.nes"))),
            (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}}));

  const ProgramRun told =
      Run({"apply", "clean.nes", "shared.ips", "--output", "told.nes", "--patch-layout", "headerless"});
  EXPECT_EQ(told.status, 0);
  EXPECT_EQ(told.err, "shared.ips was made for a headerless dump; applied after this ROM's header\n");
  EXPECT_EQ(Differences(SampleRom(), ReadFile(At("told.nes"))),
            (std::map<std::size_t, int>{{StatOffset(2, 2, 1) + 16, 60}}));

  const ProgramRun same = Run({"apply", "game.nes", "shared.ips", "--in-place", "--patch-layout", "headered"});
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}}));

  const ProgramRun wrong = Run({"apply", "clean.nes", "shared.ips", "--output", "x.nes", "--patch-layout", "sideways"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("'sideways' is neither headerless nor headered"), std::string::npos) << wrong.err;
  EXPECT_FALSE(std::filesystem::exists(At("x.nes")));
}

TEST_F(PatchLayoutCommands, PatchesTooLargeForAnyRomAreRefusedAtOnce) {
  // A patch file larger than any patch of a ROM under the limit: refused by its size.
  { std::ofstream(At("big.ips"), std::ios::binary) << "PATCH"; }
  std::filesystem::resize_file(At("big.ips"), (std::uintmax_t{128} << 20) + 1);
  // A small BPS whose header declares a result of 1 GiB.
  PatchBytes huge{'B', 'P', 'S', '1'};
  const Bytes rom = SampleRom();
  Number(huge, rom.size());
  Number(huge, std::uint64_t{1} << 30);
  Number(huge, 0);
  for (const PatchBytes& part :
       {Action(1, 1), PatchBytes{0x42}, Action(3, (std::uint64_t{1} << 30) - 1), PatchBytes{0x80}})
    huge.insert(huge.end(), part.begin(), part.end());
  Crc(huge, rom);
  huge.insert(huge.end(), {0, 0, 0, 0});
  Crc(huge, huge);
  WriteFile(At("huge.bps"), huge);
  const struct {
    const char* patch;
    const char* err;
  } rows[] = {
      {"big.ips", "zelvano-teams: big.ips: The file is larger than 128 MiB, too large for a patch of an NES ROM\n"},
      {"huge.bps",
       "zelvano-teams: huge.bps: The patch would make a file of 1,073,741,824 bytes, larger than 64 MiB, too large "
       "for an NES ROM\n"},
  };
  for (const auto& row : rows) {
    for (const auto& arguments : {std::vector<std::string>{"apply", "clean.nes", row.patch, "--output", "out.nes"},
                                  std::vector<std::string>{"apply", "game.nes", row.patch, "--in-place"}}) {
      const ProgramRun run = Run(arguments);
      EXPECT_EQ(run.status, 1) << row.patch;
      EXPECT_EQ(run.err, row.err);
      EXPECT_FALSE(std::filesystem::exists(At("out.nes")));
      EXPECT_EQ(ReadFile(rom_), SampleRom());
    }
  }
}

}  // namespace
}  // namespace zelvano::testing
