// apply where a patch may have been made on the other header layout, and the sizes a patch may have.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cli_fixture.h"
#include "support/bps_by_hand.h"

namespace zelvano::testing {
namespace {

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Drops the 16-byte iNES header. The input must have at least 16 bytes, or the start iterator
// would lie beyond the end.
Bytes Headerless(const Bytes& rom) { return Bytes(rom.begin() + 16, rom.end()); }

// An IPS of one plain record.
Bytes OneRecordIps(std::size_t offset, const Bytes& bytes) {
  // The offset takes three bytes, highest first, and the size two, of which the upper is fixed at
  // 0. The data must therefore have 1 to 255 bytes: a longer block would have its size cut, and
  // size 0 means a run in IPS.
  Bytes patch = Text("PATCH");
  patch.insert(patch.end(), {static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
                             static_cast<std::uint8_t>(offset), 0, static_cast<std::uint8_t>(bytes.size())});
  patch.insert(patch.end(), bytes.begin(), bytes.end());
  for (const char c : std::string("EOF")) patch.push_back(static_cast<std::uint8_t>(c));
  return patch;
}

// Adds the same clean and edited pair without headers, so one change exists in both layouts and a
// patch made on one can be applied to the other.
class PatchLayoutCommands : public EditedRomProgram {
protected:
  void SetUp() override {
    EditedRomProgram::SetUp();
    WriteFile(At("clean.dump"), Headerless(SampleRom()));
    WriteFile(At("edited.dump"), Headerless(edited_));
  }
};

// The line a team value's change is listed in, from the value's place in a ROM with its header
// (in a file without one it lies 16 bytes earlier).
std::string Line(std::size_t at, int from, int to) {
  const int k = static_cast<int>(at - kTableStart);
  return std::string(kTeamNames[static_cast<std::size_t>(k / 20)]) + " member " + std::to_string((k % 20) / 4 + 1) +
         " " + std::string(kCharacteristicNames[static_cast<std::size_t>(k % 4)]) + ": " + std::to_string(from) +
         " -> " + std::to_string(to);
}

const std::string kHeaderlessWay =
    ": an IPS patch cannot tell which header it was made for; applied as written, and --patch-layout after-header "
    "reads it as made on a headerless dump:\n";
const std::string kHeaderedWay =
    ": an IPS patch cannot tell which header it was made for; applied as written, and --patch-layout minus-header "
    "reads it as made on a copy with its 16-byte iNES header:\n";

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
  // The same dump, as written, needs no word; the common patcher makes the same of it.
  const ProgramRun dump = Run({"apply", "clean.dump", "dump.bps", "--output", "out.dump"});
  EXPECT_EQ(dump.err, "");
  EXPECT_EQ(ReadFile(At("out.dump")), Headerless(edited_));
  if (const auto common = CommonPatcherResult("dump.bps", "clean.dump")) {
    EXPECT_EQ(*common, Headerless(edited_));
  }
}

// A BPS is refused by its checksum, and says so: never by a size that a header added or taken
// away would explain.
TEST_F(PatchLayoutCommands, ABpsForAnotherFileIsRefusedByItsChecksum) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "full.bps"}).status, 0);
  const Bytes dump = ReadFile(At("clean.dump"));
  char whole[9], data[9];
  std::snprintf(whole, sizeof whole, "%08X", static_cast<unsigned>(crc32(0, SampleRom().data(), 109865)));
  std::snprintf(data, sizeof data, "%08X", static_cast<unsigned>(crc32(0, dump.data(), 109849)));
  const std::string onDump = "zelvano-teams: full.bps: the patch was made for another file: CRC-32 " +
                             std::string(whole) + " of 109,865 bytes expected, this file has " + data +
                             " of 109,849 bytes; if it was made on a copy with the 16-byte iNES header this dump "
                             "lacks, it cannot be applied to it: the header's bytes are not known\n";
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } rows[] = {
      {{"apply", "clean.dump", "full.bps", "--output", "out.dump"}, onDump},
      {{"apply", "clean.dump", "full.bps", "--in-place"}, onDump},
      {{"apply", "clean.dump", "full.bps", "--in-place", "--patch-layout", "minus-header"},
       "zelvano-teams: full.bps: a BPS cannot go 16 bytes earlier: the CRC-32 of the file it was made for covers a "
       "16-byte iNES header, whose bytes this dump lacks\n"},
      // Told it goes after the header, it is checked there, and the refusal says what was checked.
      {{"apply", "clean.nes", "full.bps", "--output", "out.dump", "--patch-layout", "after-header"},
       "zelvano-teams: full.bps: the patch was made for another file: CRC-32 " + std::string(whole) +
           " of 109,865 bytes expected, this ROM's data after its 16-byte iNES header has " + data +
           " of 109,849 bytes\n"},
  };
  for (const auto& row : rows) {
    const ProgramRun run = Run(row.arguments);
    EXPECT_EQ(run.status, 1) << row.arguments[1];
    EXPECT_EQ(run.err, row.err);
    EXPECT_FALSE(std::filesystem::exists(At("out.dump")));
    EXPECT_EQ(ReadFile(At("clean.dump")), dump);
  }
}

// An IPS is applied as written, as every patcher applies it: the common patcher makes the same
// file of each. Where reading it as made on the other layout would change the team records
// differently, standard error lists what each reading changes.
TEST_F(PatchLayoutCommands, AnIpsIsAppliedAsWrittenLikeTheCommonPatcherApplies) {
  const Bytes rom = SampleRom();
  const Bytes plain = SampleRom(false);
  WriteFile(At("plain.bin"), plain);
  const std::size_t oklahoma5Defense = kTableEnd - 1;
  // Oklahoma member 5 DEFENSE and the three bytes after the table, written for a headerless dump.
  WriteFile(At("last.ips"), OneRecordIps(oklahoma5Defense - 16, {1, 2, 3, 4}));
  // A run over the four bytes before the table and Nekketsu member 1's.
  WriteFile(At("run.ips"), {'P', 'A', 'T', 'C', 'H', 0x01, 0xAC, 0x81, 0, 0, 0, 8, 0x5A, 'E', 'O', 'F'});
  // A change `patch --whole` makes of one byte: before the table, after a dump's, in a file of no
  // kind known (read as headerless, since it has no header).
  const struct {
    const char* name;
    const char* original;
    Bytes file;
    std::size_t at;
    std::vector<std::string> extra;
  } made[] = {
      {"before.ips", "clean.nes", rom, 0x1AC80, {}},
      {"dump.ips", "clean.dump", Headerless(rom), 0x1ACE0, {"--headerless"}},
      {"plain.ips", "plain.bin", plain, 0x1ACE5, {}},
  };
  for (const auto& change : made) {
    Bytes edited = change.file;
    edited[change.at] ^= 0xFF;
    WriteFile(At("edit.bin"), edited);
    std::vector<std::string> arguments = {"patch", change.original, "edit.bin", "--whole", "--output", change.name};
    arguments.insert(arguments.end(), change.extra.begin(), change.extra.end());
    ASSERT_EQ(Run(arguments).status, 0) << change.name;
  }
  const auto with = [](Bytes bytes, std::size_t at, const Bytes& put) {
    std::copy(put.begin(), put.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
  };
  const auto flipped = [](Bytes bytes, std::size_t at) {
    bytes[at] ^= 0xFF;
    return bytes;
  };
  const std::size_t nekketsu3Defense = kTableStart + 11;
  const struct {
    const char* patch;
    const char* file;
    Bytes result;
    std::string err;
  } rows[] = {
      {"last.ips", "clean.nes", with(rom, oklahoma5Defense - 16, {1, 2, 3, 4}),
       "last.ips" + kHeaderlessWay + "  as written: " + Line(oklahoma5Defense - 16, rom[oklahoma5Defense - 16], 1) +
           "\n  as written: " + Line(oklahoma5Defense - 15, rom[oklahoma5Defense - 15], 2) +
           "\n  as written: " + Line(oklahoma5Defense - 14, rom[oklahoma5Defense - 14], 3) +
           "\n  as written: " + Line(oklahoma5Defense - 13, rom[oklahoma5Defense - 13], 4) +
           "\n  made on a headerless dump: " + Line(oklahoma5Defense, rom[oklahoma5Defense], 1) + "\n"},
      {"before.ips", "clean.nes", flipped(rom, 0x1AC80),
       "before.ips" + kHeaderlessWay + "  as written: no team value changes\n  made on a headerless dump: " +
           Line(nekketsu3Defense, rom[nekketsu3Defense], rom[0x1AC80] ^ 0xFF) + "\n"},
      {"dump.ips", "clean.dump", flipped(Headerless(rom), 0x1ACE0),
       "dump.ips" + kHeaderedWay +
           "  as written: no team value changes\n  made on a copy with its 16-byte iNES header: " +
           Line(0x1ACE0, rom[0x1ACE0], Headerless(rom)[0x1ACE0] ^ 0xFF) + "\n"},
      {"plain.ips", "plain.bin", flipped(plain, 0x1ACE5),
       "plain.ips" + kHeaderedWay +
           "  as written: no team value changes\n  made on a copy with its 16-byte iNES header: " +
           Line(0x1ACE5, plain[0x1ACD5], plain[0x1ACE5] ^ 0xFF) + "\n"},
      {"run.ips", "clean.nes", with(rom, 0x1AC81, Bytes(8, 0x5A)), ""},
  };
  for (const auto& row : rows) {
    const ProgramRun run = Run({"apply", row.file, row.patch, "--output", "out.bin"});
    EXPECT_EQ(run.status, 0) << row.patch << run.err;
    EXPECT_EQ(ReadFile(At("out.bin")), row.result) << row.patch;
    if (!row.err.empty()) {
      EXPECT_EQ(run.err, row.err) << row.patch;
    }
    if (const auto common = CommonPatcherResult(row.patch, row.file)) {
      EXPECT_EQ(*common, row.result) << row.patch;
    }
    std::filesystem::remove(At("out.bin"));
  }
  // The run's readings, as a person reads them: four values as written, eight after the header.
  const std::string run = Run({"apply", "clean.nes", "run.ips", "--output", "out.bin"}).err;
  EXPECT_TRUE(
      run.starts_with("run.ips" + kHeaderlessWay + "  as written: " + Line(kTableStart, rom[kTableStart], 0x5A) + "\n"))
      << run;
  EXPECT_EQ(std::count(run.begin(), run.end(), '\n'), 1 + 4 + 8) << run;
}

TEST_F(PatchLayoutCommands, TheUserSaysWhereAnIpsGoes) {
  const std::size_t oklahoma5Defense = kTableEnd - 1;
  WriteFile(At("last.ips"), OneRecordIps(oklahoma5Defense - 16, {1, 2, 3, 4}));
  const ProgramRun told =
      Run({"apply", "clean.nes", "last.ips", "--output", "told.nes", "--patch-layout", "after-header"});
  EXPECT_EQ(told.status, 0);
  EXPECT_EQ(told.err, "last.ips was made for a headerless dump; applied after this ROM's header\n");
  EXPECT_EQ(
      Differences(SampleRom(), ReadFile(At("told.nes"))),
      (std::map<std::size_t, int>{{oklahoma5Defense, 1}, {kTableEnd, 2}, {kTableEnd + 1, 3}, {kTableEnd + 2, 4}}));
  // What the records now hold, as a person reads them.
  EXPECT_EQ(Run({"diff", "clean.nes", "told.nes"}).out,
            Line(oklahoma5Defense, SampleRom()[oklahoma5Defense], 1) + "\n");

  // Told it is as written, in place: nothing to say.
  const ProgramRun same = Run({"apply", "game.nes", "last.ips", "--in-place", "--patch-layout", "As-Written"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)).size(), 4u);

  // A dump's patch made with the header goes 16 bytes earlier in it.
  WriteFile(At("headered.ips"), OneRecordIps(StatOffset(2, 2, 1), {60}));
  const ProgramRun minus =
      Run({"apply", "clean.dump", "headered.ips", "--output", "out.dump", "--patch-layout", "minus-header"});
  EXPECT_EQ(minus.status, 0);
  EXPECT_EQ(
      minus.err,
      "headered.ips was made for a copy with its 16-byte iNES header; applied 16 bytes earlier in this headerless "
      "dump\n");
  EXPECT_EQ(Differences(Headerless(SampleRom()), ReadFile(At("out.dump"))),
            (std::map<std::size_t, int>{{StatOffset(2, 2, 1) - 16, 60}}));

  // Nothing is said of a patch whose readings change the team records alike.
  WriteFile(At("far.ips"), OneRecordIps(0x8000, {1, 2, 3}));
  const ProgramRun outside = Run({"apply", "clean.nes", "far.ips", "--output", "far.nes"});
  EXPECT_EQ(outside.status, 0);
  EXPECT_EQ(outside.err, "");

  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } refused[] = {
      {{"apply", "clean.nes", "last.ips", "--output", "x.nes", "--patch-layout", "headerless"},
       2,
       "zelvano-teams: --patch-layout: 'headerless' is not a patch layout (as-written, after-header or minus-header)\n"
       "Run 'zelvano-teams --help' for usage.\n"},
      {{"apply", "clean.dump", "last.ips", "--output", "x.nes", "--patch-layout", "after-header"},
       1,
       "zelvano-teams: last.ips: after-header puts a patch after a 16-byte iNES header, and this file has none\n"},
      {{"apply", "clean.nes", "last.ips", "--output", "x.nes", "--patch-layout", "minus-header"},
       1,
       "zelvano-teams: last.ips: minus-header puts a patch 16 bytes earlier in a dump without the iNES header, and "
       "this file has one\n"},
  };
  for (const auto& row : refused) {
    const ProgramRun run = Run(row.arguments);
    EXPECT_EQ(run.status, row.status) << row.arguments.back();
    EXPECT_EQ(run.err, row.err);
    EXPECT_FALSE(std::filesystem::exists(At("x.nes")));
  }
}

TEST_F(PatchLayoutCommands, PatchesTooLargeForAnyRomAreRefusedAtOnce) {
  // A patch file larger than any patch of a ROM under the limit: refused by its size.
  { std::ofstream(At("big.ips"), std::ios::binary) << "PATCH"; }
  // One byte over the limit. The file begins with a valid signature, so only its size can be the
  // ground for refusal.
  std::filesystem::resize_file(At("big.ips"), (std::uintmax_t{128} << 20) + 1);
  // A small BPS whose header declares a result of 1 GiB.
  PatchBytes huge{'B', 'P', 'S', '1'};
  const Bytes rom = SampleRom();
  // After the signature, a BPS header holds the source size, the target size and the length of the
  // metadata, in that order.
  Number(huge, rom.size());
  Number(huge, std::uint64_t{1} << 30);
  Number(huge, 0);
  // One literal byte, then a TargetCopy of all the rest. 0x80 is the encoded offset 0, so the copy
  // starts at that byte and keeps repeating it: a few bytes of patch stand for 1 GiB of output.
  for (const PatchBytes& part :
       {Action(1, 1), PatchBytes{0x42}, Action(3, (std::uint64_t{1} << 30) - 1), PatchBytes{0x80}})
    huge.insert(huge.end(), part.begin(), part.end());
  // The order is that of the BPS footer: source checksum, target checksum, then the checksum of
  // all the bytes before it, which has to be added last. The source and patch checksums fit, so
  // the declared size is what must stop the patch.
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
    // The limit has to hold on both paths, and neither may leave an output file or a changed ROM.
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

// Every command that reads a ROM or an edited copy whole refuses one past the ROM size limit
// before reading it, naming it, whichever argument it is: a sparse 2 GiB file that starts with
// the iNES signature costs nothing, and no output appears.
TEST_F(PatchLayoutCommands, FilesTooLargeForAnyRomAreRefusedBeforeTheyAreRead) {
  const auto sparse = [&](const std::string& name, std::uintmax_t size) {
    { std::ofstream(At(name), std::ios::binary) << "NES\x1A"; }
    std::filesystem::resize_file(At(name), size);
  };
  sparse("big.nes", std::uintmax_t{2} << 30);
  WriteFile(At("small.ips"), OneRecordIps(StatOffset(0, 1, 0), {9}));
  const std::string refused = "zelvano-teams: big.nes: The file is larger than 64 MiB, too large for an NES ROM\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
  } rows[] = {
      {{"patch", "clean.nes", "big.nes", "--whole", "--output", "out.bps"}, 1},
      {{"patch", "big.nes", "clean.nes", "--whole", "--output", "out.ips"}, 1},
      {{"apply", "big.nes", "small.ips", "--output", "out.nes"}, 1},
      {{"apply", "big.nes", "small.ips", "--in-place"}, 1},
      {{"diff", "big.nes", "small.ips"}, 2},
      {{"merge", "clean.nes", "small.ips", "big.nes", "--output", "out.nes"}, 1},
      {{"merge", "big.nes", "small.ips", "--output", "out.nes"}, 1},
  };
  for (const auto& row : rows) {
    const ProgramRun run = Run(row.arguments);
    EXPECT_EQ(run.status, row.status) << row.arguments[0] << " " << row.arguments[1];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, refused) << row.arguments[0] << " " << row.arguments[1];
    for (const char* out : {"out.bps", "out.ips", "out.nes"}) EXPECT_FALSE(std::filesystem::exists(At(out))) << out;
  }
  EXPECT_EQ(std::filesystem::file_size(At("big.nes")), std::uintmax_t{2} << 30);
  // At the limit a ROM is read whole, as the others are.
  sparse("limit.nes", std::uintmax_t{64} << 20);
  const ProgramRun limit =
      Run({"apply", "limit.nes", "small.ips", "--output", "out.nes", "--patch-layout", "as-written"});
  EXPECT_EQ(limit.status, 0) << limit.err;
  const Bytes out = ReadFile(At("out.nes"));
  EXPECT_EQ(out.size(), std::uintmax_t{64} << 20);
  if (const auto common = CommonPatcherResult("small.ips", "limit.nes")) {
    EXPECT_TRUE(*common == out) << "the common patcher makes another file";
  }
}

}  // namespace
}  // namespace zelvano::testing
