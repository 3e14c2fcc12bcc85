/*
 * Runs the command-line program's patch and apply commands on small ROM files and compares exit
 * status, messages and the resulting bytes. Most tests build a patch from clean.nes and
 * edited.nes, apply it to a copy or in place to the ROM at rom_, and compare the outcome with
 * edited_ or SampleRom(). Others feed in IPS and BPS patches assembled byte by byte, to reach
 * record kinds and damage on purpose. Refusals are checked twice over: by their message, and by
 * the files that must be unchanged or absent afterwards. Steps within a test build on the files
 * left by the steps before them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/bps_by_hand.h"
#include "cli_fixture.h"

namespace zelvano::testing {
namespace {

// Appends the parts in order, so a patch can be spelled as signature, records and trailer; an
// empty part adds nothing.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The view carries no terminating NUL, so Text("EOF") is exactly three bytes and can stand in the
// middle of a patch.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

using PatchCommands = EditedRomProgram;

// No --format is given, so the extension of the --output name picks the format.
TEST_F(PatchCommands, EachFormatRoundTripsToTheEditedFile) {
  for (const char* name : {"change.ips", "change.bps"}) {
    const ProgramRun made = Run({"patch", "clean.nes", "edited.nes", "--output", name});
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramRun applied = Run({"apply", "clean.nes", name, "--output", std::string(name) + ".nes"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(ReadFile(At(std::string(name) + ".nes")), edited_) << name;
    EXPECT_EQ(ReadFile(At("clean.nes")), SampleRom());
  }
  // The edit changes two separate bytes. As two IPS records that is 5 + 2 * (3 + 2 + 1) + 3 = 20
  // bytes, so the bound leaves room but fails a patch that carries the whole ROM.
  EXPECT_LT(std::filesystem::file_size(At("change.ips")), 64u);
}

// The patch is made with an explicit --format because .bin tells nothing, then renamed so that its
// extension contradicts its content. An apply that went by the name would read IPS data as BPS.
TEST_F(PatchCommands, TheFormatComesFromTheSignatureNotTheName) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "really-ips.bin", "--format", "ips"}).status, 0);
  std::filesystem::rename(At("really-ips.bin"), At("misnamed.bps"));
  ASSERT_EQ(Run({"apply", "clean.nes", "misnamed.bps", "--output", "out.nes"}).status, 0);
  EXPECT_EQ(ReadFile(At("out.nes")), edited_);
}

TEST_F(PatchCommands, InPlaceWritesOnlyTheBytesThatChange) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.bps"}).status, 0);
  ASSERT_EQ(Run({"apply", "game.nes", "change.bps", "--in-place"}).status, 0);
  // The whole file is compared, so a stray change anywhere would show up as an extra entry beside
  // the two expected ones.
  EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)),
            (std::map<std::size_t, int>{{StatOffset(0, 1, 0), 200}, {StatOffset(4, 5, 3), 1}}));
}

TEST_F(PatchCommands, OnlyTheTeamRecordsMayDifferUnlessWhole) {
  Bytes other = edited_;
  // XOR with 1 changes the byte whatever it held. Both offsets lie outside the team records, so
  // they alone make up the count of 2; the edits already in edited_ are allowed and not counted.
  other[0x20] ^= 1;
  other[0x30] ^= 1;
  WriteFile(At("other.nes"), other);
  const ProgramRun refused = Run({"patch", "clean.nes", "other.nes", "--output", "p.ips"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "zelvano-teams: 2 bytes differ outside the team records, the first at 0x20; --whole makes a patch of "
            "every difference\n");
  EXPECT_FALSE(std::filesystem::exists(At("p.ips")));
  ASSERT_EQ(Run({"patch", "clean.nes", "other.nes", "--output", "p.ips", "--whole"}).status, 0);
  ASSERT_EQ(Run({"apply", "clean.nes", "p.ips", "--output", "p.nes"}).status, 0);
  EXPECT_EQ(ReadFile(At("p.nes")), other);
}

// An expanded ROM, the most common hack, and a cut one: with --whole each format carries the new
// size, and applying the patch gives the edited file exactly.
TEST_F(PatchCommands, WholePatchesCarryANewSize) {
  Bytes grown = edited_;
  // 70000 bytes exceed the 65535 that the 16-bit length of one IPS record can hold, so the added
  // tail has to be split over several records. The values vary so that it is not one long run
  // either.
  for (int i = 0; i < 70000; ++i) grown.push_back(static_cast<std::uint8_t>(i * 7));
  const Bytes shrunk(edited_.begin(), edited_.begin() + static_cast<long>(kTableStart + 30));
  WriteFile(At("grown.nes"), grown);
  WriteFile(At("shrunk.nes"), shrunk);
  for (const auto& [name, target] : {std::pair{"grown", grown}, std::pair{"shrunk", shrunk}}) {
    for (const char* kind : {".ips", ".bps"}) {
      // The applied result adds .nes to the patch name, as in grown.ips.nes, so it cannot collide
      // with the input grown.nes.
      const std::string patch = name + std::string(kind);
      const ProgramRun made = Run({"patch", "clean.nes", name + std::string(".nes"), "--output", patch, "--whole"});
      ASSERT_EQ(made.status, 0) << patch << ": " << made.err;
      const ProgramRun applied = Run({"apply", "clean.nes", patch, "--output", patch + ".nes"});
      ASSERT_EQ(applied.status, 0) << patch << ": " << applied.err;
      EXPECT_EQ(ReadFile(At(patch + ".nes")), target) << patch;
    }
  }
  // A cut needs the length after IPS's EOF: the last three bytes are the new size.
  const Bytes ips = ReadFile(At("shrunk.ips"));
  // Signature and EOF alone take 5 + 3 bytes. Stopping here on a shorter file keeps the indexing
  // from the end below within bounds.
  ASSERT_GE(ips.size(), 8u);
  // The size is stored high byte first: 01 02 03 would read as 0x010203. Each byte is widened
  // before the shift.
  const std::size_t cut =
      std::size_t{ips[ips.size() - 3]} << 16 | std::size_t{ips[ips.size() - 2]} << 8 | std::size_t{ips[ips.size() - 1]};
  EXPECT_EQ(cut, shrunk.size());
  EXPECT_EQ(Bytes(ips.end() - 6, ips.end() - 3), Text("EOF"));
}

// Both files keep the sample's header, so the same changed byte is judged twice and only
// --headerless differs. Without the flag it lies 16 bytes before the first record and is refused;
// with it, it is the first byte of the table.
TEST_F(PatchCommands, HeaderlessMovesTheAllowedRangeSixteenBytesEarlier) {
  Bytes clean = SampleRom();
  Bytes edited = clean;
  edited[kTableStart - 16] ^= 1;  // the first record's first byte in a dump without header
  WriteFile(At("clean.bin"), clean);
  WriteFile(At("edited.bin"), edited);
  EXPECT_EQ(Run({"patch", "clean.bin", "edited.bin", "--output", "a.ips"}).status, 1);
  EXPECT_EQ(Run({"patch", "clean.bin", "edited.bin", "--output", "b.ips", "--headerless"}).status, 0);
}

TEST_F(PatchCommands, RefusalsLeaveEveryFileAsItWas) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.ips"}).status, 0);
  // Serves both as an output that is already there and, in ApplyNotAPatch, as an input that has no
  // patch signature.
  WriteFile(At("taken.nes"), Text("keep me"));
  const Bytes sample = SampleRom();
  WriteFile(At("short.nes"), Bytes(sample.begin(), sample.begin() + 100));
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  // Status 2 marks a command line that does not say enough, such as no format or no place to
  // write; status 1 marks files that cannot be used as asked.
  const Row rows[] = {
      {"PatchOfFilesOfOtherSizes",
       {"patch", "clean.nes", "short.nes", "--output", "x.ips"},
       1,
       "zelvano-teams: clean.nes and short.nes differ in size (" + std::to_string(SampleRom().size()) +
           " and 100 bytes); --whole makes a patch that changes the size\n"},
      {"PatchOverAnExistingFile",
       {"patch", "clean.nes", "edited.nes", "--output", "taken.nes", "--format", "ips"},
       1,
       "zelvano-teams: taken.nes already exists; --overwrite replaces it\n"},
      {"PatchFormatUntold",
       {"patch", "clean.nes", "edited.nes", "--output", "x.dat"},
       2,
       "zelvano-teams: cannot tell the patch format of x.dat from its name (.ips, .bps); give --format ips|bps\n"},
      {"ApplyOverAnExistingFile",
       {"apply", "clean.nes", "change.ips", "--output", "taken.nes"},
       1,
       "zelvano-teams: taken.nes already exists; --overwrite replaces it\n"},
      {"ApplyWithoutAWayToWrite",
       {"apply", "clean.nes", "change.ips"},
       2,
       "zelvano-teams: apply needs --output OUT or --in-place\n"},
      {"ApplyNotAPatch",
       {"apply", "clean.nes", "taken.nes", "--output", "x.nes"},
       1,
       "zelvano-teams: taken.nes: not an IPS or BPS patch\n"},
      {"ApplyMissingPatch",
       {"apply", "clean.nes", "absent.ips", "--output", "x.nes"},
       1,
       "zelvano-teams: absent.ips: File not found.\n"},
  };
  const Bytes clean = ReadFile(At("clean.nes"));
  for (const Row& row : rows) {
    const ProgramRun run = Run(row.arguments);
    EXPECT_EQ(run.status, row.status) << row.name;
    EXPECT_EQ(run.err, row.err) << row.name;
    EXPECT_EQ(ReadFile(At("taken.nes")), Text("keep me")) << row.name;
    EXPECT_EQ(ReadFile(At("clean.nes")), clean) << row.name;
    EXPECT_FALSE(std::filesystem::exists(At("x.nes")) || std::filesystem::exists(At("x.ips"))) << row.name;
  }
  // Repeats the refused ApplyOverAnExistingFile row with one flag more, which shows that the
  // existing file was the only obstacle.
  ASSERT_EQ(Run({"apply", "clean.nes", "change.ips", "--output", "taken.nes", "--overwrite"}).status, 0);
  EXPECT_EQ(ReadFile(At("taken.nes")), edited_);
}

// In the record, 00 00 10 is the offset, the zero length 00 00 marks a run, 00 04 is its count and
// 33 the repeated byte. The 00 00 20 after EOF is the final size, 32.
TEST_F(PatchCommands, HandMadeIpsWithARunAndATruncation) {
  // Four 0x33 at 0x10, then a cut to 0x20 bytes.
  WriteFile(At("hand.ips"), Concat({Text("PATCH"), {0, 0, 0x10, 0, 0, 0, 4, 0x33}, Text("EOF"), {0, 0, 0x20}}));
  ASSERT_EQ(Run({"apply", "clean.nes", "hand.ips", "--output", "cut.nes"}).status, 0);
  const Bytes sample = SampleRom();
  Bytes expected(sample.begin(), sample.begin() + 0x20);
  std::fill(expected.begin() + 0x10, expected.begin() + 0x14, 0x33);
  EXPECT_EQ(ReadFile(At("cut.nes")), expected);

  // The same patch that works with --output must fail here, before the run at 0x10 is written.
  const ProgramRun inPlace = Run({"apply", "game.nes", "hand.ips", "--in-place"});
  EXPECT_EQ(inPlace.status, 1);
  // Read either way it leaves no team records, so neither reading is said.
  EXPECT_EQ(inPlace.err,
            "zelvano-teams: hand.ips: the patch cuts the file to 32 bytes; --in-place keeps the size, use --output\n");
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

TEST_F(PatchCommands, InPlaceRefusesAPatchThatGrowsTheFile) {
  const std::size_t end = SampleRom().size();
  // One record whose 3-byte offset is the file's own size and whose length is 1: it puts 0x44 just
  // past the last byte, so the result would be one byte longer.
  WriteFile(At("grow.ips"), Concat({Text("PATCH"),
                                    {static_cast<std::uint8_t>(end >> 16), static_cast<std::uint8_t>(end >> 8),
                                     static_cast<std::uint8_t>(end), 0, 1, 0x44},
                                    Text("EOF")}));
  const ProgramRun run = Run({"apply", "game.nes", "grow.ips", "--in-place"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the patch changes the file's size"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

TEST_F(PatchCommands, HandMadeBpsWithSourceCopyAndTargetCopy) {
  const Bytes source = SampleRom();
  // The target: the source with its first team's record replaced by a repeated 2-byte pattern.
  Bytes target = source;
  for (std::size_t i = 0; i < kTeamRecordSize; ++i) target[kTableStart + i] = i % 2 ? 0xBB : 0xAA;
  // The lengths add up to the source size: kTableStart + 2 + (kTeamRecordSize - 2) + the tail.
  // Copy offsets are relative to where the previous copy of the same kind ended, starting from 0.
  // The last SourceCopy therefore moves on by kTeamRecordSize from kTableStart to skip the
  // replaced record. The TargetCopy reads bytes it has itself just written, so it must run byte by
  // byte; a block copy would not repeat the pattern.
  const Bytes actions = Concat({
      Action(2, kTableStart), Offset(0),                    // SourceCopy up to the record
      Action(1, 2), Bytes{0xAA, 0xBB},                      // TargetRead the pattern
      Action(3, kTeamRecordSize - 2), Offset(kTableStart),  // TargetCopy it over the rest, overlapping
      Action(2, source.size() - kTableStart - kTeamRecordSize), Offset(kTeamRecordSize),  // SourceCopy the tail
  });
  WriteFile(At("hand.bps"), Bps(source, target, actions));
  const ProgramRun run = Run({"apply", "clean.nes", "hand.bps", "--output", "out.nes"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(At("out.nes")), target);
}

TEST_F(PatchCommands, DamagedBpsPatchesAreRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "good.bps"}).status, 0);
  const Bytes good = ReadFile(At("good.bps"));
  Bytes flipped = good;
  // Byte 6 lies past the 4-byte signature, so the patch is still recognised as BPS and only its
  // checksum gives the change away.
  flipped[6] ^= 0x40;
  const Bytes source = SampleRom();
  struct Row {
    const char* name;
    Bytes patch;
    std::string reason;
  };
  // CutShort loses three bytes of the closing checksum. CopyBeforeTheStart is built by hand so
  // that it gets past the damage check: its copy starts at 0 - 2, and the expected reason is the
  // malformed action, not damage.
  const Row rows[] = {
      {"CutShort", Bytes(good.begin(), good.end() - 3), "the patch is damaged"},
      {"WrongSignature", Concat({Text("BPS0"), Bytes(good.begin() + 4, good.end())}), "not an IPS or BPS patch"},
      {"WrongChecksum", flipped, "the patch is damaged"},
      {"CopyBeforeTheStart", Bps(source, source, Concat({Action(2, 4), Offset(-2)})),
       "the BPS patch is malformed: a source copy before the start"},
  };
  // Each patch is tried with both ways of writing, since --in-place puts the ROM itself at stake
  // while --output must not leave a new file behind.
  for (const Row& row : rows) {
    WriteFile(At("bad.bps"), row.patch);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"apply", "game.nes", "bad.bps", "--output", "out.nes"},
          std::vector<std::string>{"apply", "game.nes", "bad.bps", "--in-place"}}) {
      const ProgramRun run = Run(command);
      EXPECT_EQ(run.status, 1) << row.name;
      EXPECT_EQ(run.err, "zelvano-teams: bad.bps: " + row.reason + "\n") << row.name;
      EXPECT_FALSE(std::filesystem::exists(At("out.nes"))) << row.name;
      EXPECT_EQ(ReadFile(rom_), SampleRom()) << row.name;
    }
  }
}

TEST_F(PatchCommands, ABpsMadeForAnotherFileNamesBothChecksums) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.bps"}).status, 0);
  // The patch expects clean.nes as its source; edited.nes has the same size, so only the checksum
  // can tell them apart.
  const ProgramRun run = Run({"apply", "edited.nes", "change.bps", "--output", "out.nes"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("zelvano-teams: change.bps: the patch was made for another file: CRC-32 "))
      << run.err;
  EXPECT_NE(run.err.find(" expected, this file has "), std::string::npos) << run.err;
}

TEST_F(PatchCommands, UndoPatchesRestoreAfterImportAndSet) {
  const std::string csv = "team,member,speed\nReihou,2,9\nOklahoma,5,8\n";
  WriteFile(At("edit.csv"), Text(csv));
  ASSERT_EQ(Run({"import", "game.nes", "edit.csv", "--undo-patch", "undo-import.ips"}).status, 0);
  // Without this, an import that changed nothing would let the comparison after the undo pass for
  // no reason.
  ASSERT_NE(ReadFile(rom_), SampleRom());
  ASSERT_EQ(Run({"apply", "game.nes", "undo-import.ips", "--in-place"}).status, 0);
  EXPECT_EQ(ReadFile(rom_), SampleRom());

  // If hp were already 0, no undo patch would be made and the apply that follows would fail, so
  // this step needs no separate check that the ROM changed.
  ASSERT_EQ(Run({"set", "game.nes", "hanazono", "3", "hp", "0", "--undo-patch", "undo-set.ips"}).status, 0);
  ASSERT_EQ(Run({"apply", "game.nes", "undo-set.ips", "--in-place"}).status, 0);
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

TEST_F(PatchCommands, UndoPatchOnlyWhenSomethingChangesAndNeverOverAFile) {
  // Taken from the sample itself, so setting it again changes nothing whatever the sample holds.
  const int hp = SampleRom()[StatOffset(1, 3, 0)];
  EXPECT_EQ(Run({"set", "game.nes", "hanazono", "3", "hp", std::to_string(hp), "--undo-patch", "u.ips"}).out,
            "No values changed.\n");
  EXPECT_FALSE(std::filesystem::exists(At("u.ips")));
  EXPECT_EQ(Run({"set", "game.nes", "hanazono", "3", "hp", "1", "--undo-patch", "u.ips", "--dry-run"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(At("u.ips")));

  // Placed only after the two cases that must not create u.ips, since their checks need the name
  // to be free.
  WriteFile(At("u.ips"), Text("mine"));
  const ProgramRun refused = Run({"set", "game.nes", "hanazono", "3", "hp", "1", "--undo-patch", "u.ips"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "zelvano-teams: u.ips already exists; --overwrite replaces it\n");
  EXPECT_EQ(ReadFile(At("u.ips")), Text("mine"));
  // The change is held back too: a ROM written without its undo patch could not be taken back.
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

TEST_F(PatchCommands, IpsCannotReachPastSixteenMebibytes) {
  // IPS offsets have 24 bits and end at 0xFFFFFF, so the file must be longer than 16 MiB to hold a
  // byte that none can name.
  const std::uintmax_t size = (16u << 20) + 4096;
  for (const char* name : {"big.bin", "big-edited.bin"}) {
    { std::ofstream(At(name), std::ios::binary).put('\0'); }
    // Growing the one-byte file fills it with zeros, so the two files are equal until the edit
    // below.
    std::filesystem::resize_file(At(name), size);
  }
  {
    // Opening for both reading and writing keeps the content, where writing alone would truncate
    // it. The enclosing block closes the stream, so the byte is on disk before the program reads
    // the file.
    std::fstream edit(At("big-edited.bin"), std::ios::binary | std::ios::in | std::ios::out);
    // 0x1000000 + 10 is the 0x100000A that the message names.
    edit.seekp(static_cast<std::streamoff>(16u << 20) + 10);
    edit.put('\x7');
  }
  const ProgramRun ips = Run({"patch", "big.bin", "big-edited.bin", "--output", "big.ips", "--whole"});
  EXPECT_EQ(ips.status, 1);
  EXPECT_EQ(
      ips.err,
      "zelvano-teams: big.ips: a difference at 0x100000A lies beyond IPS's 16 MiB reach; BPS has no such limit\n");
  EXPECT_FALSE(std::filesystem::exists(At("big.ips")));
  // The same pair of files now succeeds, so the refusal came from the format and not from the
  // files' size.
  ASSERT_EQ(Run({"patch", "big.bin", "big-edited.bin", "--output", "big.bps", "--whole"}).status, 0);
  ASSERT_EQ(Run({"apply", "big.bin", "big.bps", "--output", "big-patched.bin"}).status, 0);
  EXPECT_EQ(ReadFile(At("big-patched.bin")), ReadFile(At("big-edited.bin")));
}

}  // namespace
}  // namespace zelvano::testing
