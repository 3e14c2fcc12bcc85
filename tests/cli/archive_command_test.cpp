// A ROM kept inside a ZIP archive or a gzip file, given to the real zelvano-teams: every command
// that reads a ROM reads it as if it were the file; those that write in place refuse it. The
// archives are made by zlib's own writers (support/archive_writer.h), so this runs under Wine too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/archive_writer.h"

namespace zelvano::testing {
namespace {

// The fixture packs the same ROM in several ways beside the plain game.nes and edited.nes of its
// base class. The tests then run the program on these archives and compare exit status, output and
// written files with a run on the plain files, or with exact messages. Other archives are made
// inside the test that needs them. Since the plain run supplies many expected values, those checks
// show that archives and files are treated alike, not that the output itself is right.
class ArchivedRoms : public EditedRomProgram {
protected:
  void SetUp() override {
    // Must come first: it fills edited_, which edited.zip below is made from.
    EditedRomProgram::SetUp();
    // The text file stands before the ROM, so a program that just took the first member would
    // fail.
    WriteZip(At("game.zip"), {{"readme.txt", Text("Dumped from the cartridge.")}, {"Game (J).nes", SampleRom()}});
    // This archive and the next hold the same ROM under the same name with a different flag set,
    // so a difference in output can only come from the way it is packed.
    WriteZip(At("stored.zip"), {{"Game (J).nes", SampleRom(), true}});
    WriteZip(At("zip64.zip"), {{"Game (J).nes", SampleRom(), false, true}});
    WriteGzip(At("game.nes.gz"), SampleRom(), "game.nes");
    WriteZip(At("edited.zip"), {{"Game (J) [edited].nes", edited_}});
  }

  static Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

  // Runs `command` with each archive, then with the plain ROM in its place: the same output.
  void ExpectAsThePlainRom(std::vector<std::string> command, std::size_t at, int status = 0) {
    // The entry at index `at` is a placeholder, replaced by each file name in turn; callers pass
    // "" there.
    std::vector<std::string> plain = command;
    plain[at] = "game.nes";
    const ProgramRun expected = Run(plain);
    // If the plain run already fails, comparing the archives with it would say nothing, so the
    // helper stops here.
    ASSERT_EQ(expected.status, status) << expected.err;
    for (const std::string archive : {"game.zip", "stored.zip", "zip64.zip", "game.nes.gz"}) {
      command[at] = archive;
      const ProgramRun run = Run(command);
      EXPECT_EQ(run.status, status) << archive << " " << command[0] << ": " << run.err;
      // Standard error is shown on failure but not compared.
      EXPECT_EQ(run.out, expected.out) << archive << " " << command[0];
    }
  }
};

TEST_F(ArchivedRoms, EveryCommandThatReadsTheRomReadsTheOneInside) {
  ExpectAsThePlainRom({"show", "", "reihou"}, 1);
  ExpectAsThePlainRom({"export", "", "--format", "json"}, 1);
  // The last argument is the expected status: diff ends with 1 here because the two ROMs differ.
  // The next line puts the archive second, to cover both positions.
  ExpectAsThePlainRom({"diff", "", "edited.nes"}, 1, 1);
  ExpectAsThePlainRom({"diff", "edited.nes", ""}, 2, 1);
  // Both files of diff may be archives.
  const ProgramRun both = Run({"diff", "game.zip", "edited.zip"});
  EXPECT_EQ(both.status, 1) << both.err;
  EXPECT_EQ(both.out, Run({"diff", "game.nes", "edited.nes"}).out);

  // A patch made of archived copies is the patch of the ROMs, and applies from an archive.
  ASSERT_EQ(Run({"patch", "game.nes.gz", "edited.zip", "--output", "balance.bps"}).status, 0);
  ASSERT_EQ(Run({"patch", "game.nes", "edited.nes", "--output", "plain.bps"}).status, 0);
  // Equal bytes mean that nothing of the archives, such as their names, gets into the patch.
  EXPECT_EQ(ReadFile(At("balance.bps")), ReadFile(At("plain.bps")));
  for (const std::string archive : {"game.zip", "stored.zip", "zip64.zip", "game.nes.gz"}) {
    // From the second round on out.nes already exists, hence --overwrite.
    const ProgramRun applied = Run({"apply", archive, "balance.bps", "--output", "out.nes", "--overwrite"});
    ASSERT_EQ(applied.status, 0) << archive << ": " << applied.err;
    EXPECT_EQ(ReadFile(At("out.nes")), edited_) << archive;
  }
  // merge takes BASE and edited copies from archives; a patch is a file of its own.
  const ProgramRun merged = Run({"merge", "game.zip", "edited.zip", "balance.bps", "--output", "merged.nes"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  // edited.zip and balance.bps carry the same changes, so merging them gives the edited ROM
  // itself.
  EXPECT_EQ(ReadFile(At("merged.nes")), edited_);
}

TEST_F(ArchivedRoms, MessagesNameTheFileInsideTheArchive) {
  const Bytes rom = SampleRom();
  // The first 1000 bytes keep the iNES header, so the member still counts as a ROM, but it ends
  // long before the team table at 0x1AC85. The error must name both the archive and the member.
  WriteZip(At("short.zip"), {{"Game (J).nes", Bytes(rom.begin(), rom.begin() + 1000)}});
  const ProgramRun shortRom = Run({"show", "short.zip"});
  EXPECT_EQ(shortRom.status, 1);
  EXPECT_EQ(shortRom.err, "zelvano-teams: short.zip:Game (J).nes: Read beyond end of file.\n");
  WriteZip(At("notes.zip"), {{"notes.txt", Text("no ROM here")}});
  EXPECT_EQ(Run({"export", "notes.zip"}).err,
            "zelvano-teams: notes.zip:notes.txt has no iNES header, so it is not opened as an NES ROM. If it is a "
            "dump without its 16-byte header, give --headerless; --force reads it at the usual offsets anyway.\n");
  // A dump without its header is the file of no known kind, with --headerless.
  Bytes dump = SampleRom();
  // Removing the header takes the iNES signature with it and moves the table down by 16 bytes,
  // from 0x1AC85 to 0x1AC75. The output must still equal that of the ROM with its header.
  dump.erase(dump.begin(), dump.begin() + 16);
  WriteZip(At("dump.zip"), {{"cover.png", Text("\x89PNG\r\n\x1A\n....")}, {"Game (J).prg", dump}});
  const ProgramRun headerless = Run({"show", "dump.zip", "--headerless"});
  EXPECT_EQ(headerless.status, 0) << headerless.err;
  EXPECT_EQ(headerless.out, Run({"show", "game.nes"}).out);
}

TEST_F(ArchivedRoms, SeveralRomsAreListedAndMemberPicksOne) {
  WriteZip(At("set.zip"), {{"Game (J).nes", SampleRom()}, {"Game (U).nes", edited_}, {"readme.txt", Text("two")}});
  const ProgramRun several = Run({"show", "set.zip", "1"});
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.out, "");
  // Only the two ROMs are listed; readme.txt is left out.
  EXPECT_EQ(several.err,
            "zelvano-teams: set.zip holds 2 NES ROMs; --member NAME picks one.\n  Game (J).nes\n  Game (U).nes\n");
  // The member picked is the edited ROM, so the output must be that of diff on edited.nes. Status
  // 1 here means that the files differ, not that the run failed.
  const ProgramRun picked = Run({"diff", "set.zip", "game.nes", "--member", "Game (U).nes"});
  EXPECT_EQ(picked.status, 1) << picked.err;
  EXPECT_EQ(picked.out, Run({"diff", "edited.nes", "game.nes"}).out);
  EXPECT_EQ(Run({"export", "set.zip", "--member", "Game (E).nes"}).err,
            "zelvano-teams: set.zip holds no file named Game (E).nes.\n");
  // Naming a member does not make it a ROM: the text file is still refused.
  EXPECT_EQ(Run({"info", "set.zip", "--member", "readme.txt"}).status, 1);
  const ProgramRun notArchive = Run({"show", "game.nes", "--member", "Game (J).nes"});
  // An option that does not fit the file gives status 2, where a missing member or an unreadable
  // ROM gives 1.
  EXPECT_EQ(notArchive.status, 2);
  EXPECT_EQ(notArchive.err,
            "zelvano-teams: --member names a file inside an archive, and game.nes is no ZIP or gzip file\n");
}

TEST_F(ArchivedRoms, WritersInPlaceRefuseAnArchiveAndSayHowToGoOn) {
  // The patch is made from the plain files, so the refusals below cannot be blamed on a bad patch.
  ASSERT_EQ(Run({"patch", "game.nes", "edited.nes", "--output", "balance.ips"}).status, 0);
  WriteFile(At("edit.csv"), Text("team,member,hp\nReihou,2,99\n"));
  for (const std::string archive : {"game.zip", "game.nes.gz"}) {
    // Kept to show, after all the refused runs, that the archive has not changed by a single byte.
    const Bytes before = ReadFile(At(archive));
    const std::string kind = archive == "game.zip" ? "a ZIP archive" : "a gzip-compressed file";
    const std::string refused =
        "zelvano-teams: " + archive + " is " + kind + ", and a ROM inside an archive is not changed in place: ";
    // --force writes at the usual offsets whatever the file is, but into an archive that would
    // damage it, not edit the ROM inside.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"set", archive, "reihou", "2", "speed", "60"},
          std::vector<std::string>{"import", archive, "edit.csv"},
          std::vector<std::string>{"set", archive, "reihou", "2", "speed", "60", "--force"},
          std::vector<std::string>{"import", archive, "edit.csv", "--force"}}) {
      const ProgramRun run = Run(command);
      EXPECT_EQ(run.status, 1) << command[0];
      EXPECT_EQ(run.out, "") << command[0];
      EXPECT_EQ(run.err, refused + "take the .nes out of it first.\n") << command[0];
    }
    // apply can also write to another file, so its message offers --output first; set and import
    // are told only to take the ROM out.
    const ProgramRun applied = Run({"apply", archive, "balance.ips", "--in-place"});
    EXPECT_EQ(applied.status, 1);
    EXPECT_EQ(applied.err, refused +
                               "give --output game.nes instead of --in-place to write the patched ROM beside it, or "
                               "take the .nes out of it first.\n");
    EXPECT_EQ(ReadFile(At(archive)), before) << archive;
  }
  // The way on works: the patched ROM is written beside the archive.
  ASSERT_EQ(Run({"apply", "game.zip", "balance.ips", "--output", "game-patched.nes"}).status, 0);
  EXPECT_EQ(ReadFile(At("game-patched.nes")), edited_);
  // An output is never the archive it was read from.
  const Bytes zip = ReadFile(At("game.zip"));
  // --overwrite allows an existing file to be replaced, yet not the one being read.
  EXPECT_EQ(Run({"apply", "game.zip", "balance.ips", "--output", "game.zip", "--overwrite"}).status, 1);
  EXPECT_EQ(ReadFile(At("game.zip")), zip);
}

TEST_F(ArchivedRoms, HostileArchivesAreRefusedBeforeAnyWork) {
  WriteZip(At("climb.zip"), {{"../../../etc/Game.nes", SampleRom()}});
  // Game.nes is in order here; the name of the other member is enough to have the whole archive
  // refused. The message spells the escape byte as the text \x1B, so it cannot act on the
  // terminal.
  WriteZip(At("escape.zip"), {{"Game.nes", SampleRom()}, {"\x1B[2J\x1B[31mnotes.txt", Text("x")}});
  WriteZip(At("secret.zip"), {{"Game.nes", SampleRom(), false, false, "password"}});
  // 64 MiB of zeros and one byte more, 67,108,865 in all, is the smallest size above the limit.
  // Zeros compress so well that the archives stay small.
  Bytes bomb(std::size_t{64} << 20, 0);
  bomb.push_back(0);
  WriteZip(At("bomb.zip"), {{"Game.nes", bomb}});
  WriteGzip(At("bomb.nes.gz"), bomb, "Game.nes");
  bomb = {};
  Bytes damaged = ReadFile(At("stored.zip"));
  // The middle of an archive with one large member falls in that member's data. Flipping one bit
  // there leaves the directory readable, so only the checksum tells.
  damaged[damaged.size() / 2] ^= 0x20;
  WriteFile(At("damaged.zip"), damaged);
  const Bytes whole = ReadFile(At("game.zip"));
  // A ZIP keeps its directory at the end, so the first half has lost it.
  WriteFile(At("cut.zip"), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
  const struct {
    const char* file;
    std::string err;
  } cases[] = {
      {"climb.zip",
       "climb.zip holds a file named ../../../etc/Game.nes, which climbs out of its folder with ..; "
       "nothing is taken from it."},
      {"escape.zip",
       "escape.zip holds a file named \\x1B[2J\\x1B[31mnotes.txt, which has control characters in "
       "its name; nothing is taken from it."},
      {"secret.zip", "secret.zip:Game.nes is encrypted: take it out of the archive with its password first."},
      {"bomb.zip", "bomb.zip:Game.nes inflates to more than 64 MiB, too large for an NES ROM."},
      {"bomb.nes.gz", "bomb.nes.gz:Game.nes inflates to more than 64 MiB, too large for an NES ROM."},
      {"cut.zip", "cut.zip is cut short, so nothing is taken from it."},
  };
  for (const auto& c : cases) {
    // patch is used because it writes a file: p.ips must not exist after the refusal, not even
    // empty.
    const ProgramRun run = Run({"patch", c.file, "edited.nes", "--output", "p.ips"});
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err, "zelvano-teams: " + c.err + "\n") << c.file;
    EXPECT_FALSE(std::filesystem::exists(At("p.ips"))) << c.file;
  }
  const ProgramRun crc = Run({"show", "damaged.zip"});
  EXPECT_EQ(crc.status, 1);
  // Only the start is compared, since the checksums that follow depend on the ROM's bytes.
  EXPECT_TRUE(crc.err.starts_with("zelvano-teams: damaged.zip:Game (J).nes is damaged: its CRC-32 is ")) << crc.err;
}

}  // namespace
}  // namespace zelvano::testing
