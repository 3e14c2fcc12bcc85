// diff ROM PATCH: what applying a patch would change, in the game's terms, with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_fixture.h"

namespace zelvano::testing {
namespace {

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// An IPS of plain records: (offset, bytes).
Bytes Ips(const std::vector<std::pair<std::size_t, Bytes>>& records) {
  Bytes patch = Text("PATCH");
  for (const auto& [offset, bytes] : records) {
    patch.insert(patch.end(), {static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
                               static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(bytes.size() >> 8),
                               static_cast<std::uint8_t>(bytes.size())});
    patch.insert(patch.end(), bytes.begin(), bytes.end());
  }
  const Bytes eof = Text("EOF");
  patch.insert(patch.end(), eof.begin(), eof.end());
  return patch;
}

// The files in `folder`, but the test runner's own captures of the program's output.
std::vector<std::string> Files(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!entry.path().filename().string().starts_with(".run.")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using DiffPatch = EditedRomProgram;

TEST_F(DiffPatch, ListsTheValuesTheHeaderTheRunsOutsideAndTheNewSize) {
  const Bytes rom = SampleRom();
  const std::size_t end = rom.size();
  WriteFile(At("hack.ips"), Ips({{0x4, {static_cast<std::uint8_t>(rom[4] ^ 1)}},
                                 {0x10, Bytes(128, 0xAA)},
                                 {StatOffset(2, 2, 1), {60}},
                                 {0x8000, {static_cast<std::uint8_t>(rom[0x8000] ^ 1)}},
                                 {end, Bytes(1000, 0x55)}}));
  const auto before = Files(folder_.path());
  const ProgramRun run = Run({"diff", "game.nes", "hack.ips"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Reihou member 2 SPEED: " + std::to_string(rom[StatOffset(2, 2, 1)]) +
                         " -> 60\n"
                         "changes the iNES header: 0x4, 1 byte\n"
                         "also changes 0x10-0x8F, 128 bytes outside the team records\n"
                         "also changes 0x8000, 1 byte outside the team records\n"
                         "the file grows from 109,865 to 110,865 bytes\n");
  // Read as written; read after the header it would change another value, and the user is told.
  EXPECT_EQ(run.err,
            "hack.ips: an IPS patch cannot tell which header it was made for; applied as written, and --patch-layout "
            "after-header reads it as made on a headerless dump:\n"
            "  as written: Reihou member 2 SPEED: " +
                std::to_string(rom[StatOffset(2, 2, 1)]) +
                " -> 60\n"
                "  made on a headerless dump: Rengou member 1 SPEED: " +
                std::to_string(rom[StatOffset(3, 1, 1)]) + " -> 60\n");
  EXPECT_EQ(ReadFile(rom_), rom);
  EXPECT_EQ(Files(folder_.path()), before);
}

TEST_F(DiffPatch, SaysWhichFileABpsWasMadeFor) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.bps"}).status, 0);
  const std::string values = Run({"diff", "clean.nes", "edited.nes"}).out;
  ASSERT_FALSE(values.empty());

  const ProgramRun made = Run({"diff", "clean.nes", "change.bps"});
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.out, values + "change.bps was made for this file\n");
  EXPECT_EQ(made.err, "");

  // Made on a headerless dump of the same data: it goes after this ROM's header.
  const Bytes clean = SampleRom();
  WriteFile(At("clean.dump"), Bytes(clean.begin() + 16, clean.end()));
  WriteFile(At("edited.dump"), Bytes(edited_.begin() + 16, edited_.end()));
  ASSERT_EQ(Run({"patch", "clean.dump", "edited.dump", "--headerless", "--output", "dump.bps"}).status, 0);
  const ProgramRun dump = Run({"diff", "clean.nes", "dump.bps"});
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(dump.out, values + "dump.bps was made for this ROM's data after its 16-byte header\n");
  EXPECT_EQ(dump.err, "dump.bps was made for a headerless dump; applied after this ROM's header\n");

  // Another file: what it was made for, and trouble.
  const ProgramRun other = Run({"diff", "edited.nes", "change.bps"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.out, "");
  EXPECT_TRUE(other.err.starts_with("zelvano-teams: change.bps: the patch was made for another file: CRC-32 "))
      << other.err;

  // Told how it was made, it is still checked by its CRC-32.
  EXPECT_EQ(Run({"diff", "edited.nes", "change.bps", "--patch-layout", "headered"}).status, 2);

  // A patch that changes nothing the ROM does not already hold.
  WriteFile(At("noop.ips"), Ips({{StatOffset(0, 1, 0), {200}}}));
  const ProgramRun nothing = Run({"diff", "edited.nes", "noop.ips"});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(ReadFile(At("edited.nes")), edited_);
}

// A patch that cuts the file before the last record is named, and the result it makes, not the ROM
// it was given; a ROM too short of itself is named as such.
TEST_F(DiffPatch, AResultTooShortForTheRecordsIsThePatchsNotTheRoms) {
  const Bytes clean = SampleRom();
  const Bytes cut(clean.begin(), clean.begin() + 109751);  // past Rengou, before Oklahoma's end
  WriteFile(At("short.nes"), cut);
  ASSERT_EQ(Run({"patch", "clean.nes", "short.nes", "--whole", "--output", "cut.ips"}).status, 0);
  const ProgramRun shortened = Run({"diff", "clean.nes", "cut.ips"});
  EXPECT_EQ(shortened.status, 2);
  EXPECT_EQ(shortened.out, "");
  // Read after the header the cut leaves the records short too: the readings do not differ there,
  // so nothing is said of them.
  EXPECT_EQ(shortened.err,
            "zelvano-teams: cut.ips: the patched file has 109,751 bytes, too short to hold the team records\n");
  WriteFile(At("noop.ips"), Ips({{0x20, {clean[0x20]}}}));
  const ProgramRun tooShort = Run({"diff", "short.nes", "noop.ips"});
  EXPECT_EQ(tooShort.status, 2);
  EXPECT_EQ(tooShort.err, "zelvano-teams: short.nes: the file has 109,751 bytes, too short to hold the team records\n");
  EXPECT_EQ(ReadFile(At("clean.nes")), clean);
}

TEST_F(DiffPatch, PatchLayoutIsForPatchesOnly) {
  const ProgramRun run = Run({"diff", "clean.nes", "edited.nes", "--patch-layout", "after-header"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zelvano-teams: --patch-layout is for a patch, and edited.nes is not one\n");
}

}  // namespace
}  // namespace zelvano::testing
