/*
 * Builds ZIP and gzip files in a temporary folder, passes them to TakeRomOut and checks which
 * member comes out and under what name, or the exact sentence of the refusal. Most tests go
 * through Take, which fixes the name the archive is shown by, or through Refusal, which turns the
 * ArchiveError into text. Damaged archives are made by writing a good one, reading it back and
 * changing or cutting its bytes. The tests of one archive path overwrite the same file, so each
 * check must follow the write it belongs to.
 */
#include "core/rom_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/hex.h"
#include "support/archive_writer.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using testing::WriteGzip;
using testing::WriteZip;
using testing::ZipEntry;

// A ROM of `size` bytes with the iNES signature and a pattern no two ROMs of another seed share.
Bytes Rom(std::size_t size = 131088, std::uint8_t seed = 1) {
  // The default size is a 16-byte iNES header plus 8 units of 16 KiB, 16 + 131072 = 131088, which
  // agrees with the 8 in the header's fifth byte.
  Bytes rom(size);
  // The sum is cut to a byte: at i = 16 with seed 1 it is 496 + 1 + 0 = 497, stored as 241.
  // Another seed shifts each byte after the header, so a test can tell which of two ROMs it was
  // given.
  for (std::size_t i = 0; i < size; ++i) rom[i] = static_cast<std::uint8_t>(i * 31 + seed + i / 251);
  const Bytes header = {'N', 'E', 'S', 0x1A, 8, 0, 0x10, 0};
  // Overwrites the first 8 bytes of the pattern, so `size` must be at least 8.
  std::copy(header.begin(), header.end(), rom.begin());
  return rom;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The archive at `path` is shown as game.zip, or game.nes.gz for a gzip file.
ArchivedRom Take(const std::string& path, FileKind kind = FileKind::Zip, const MemberChoice& choice = {},
                 std::uint64_t limit = kMaxRomSize) {
  // The shown name is fixed and differs from the real path, so the expected messages do not depend
  // on where the temporary folder is. The hint about --member turns up in the message when there
  // are several ROMs.
  return TakeRomOut(path, kind == FileKind::Zip ? "game.zip" : "game.nes.gz", kind, choice, "--member NAME picks one",
                    SystemHost(), limit);
}

// What TakeRomOut says of a refused archive.
std::string Refusal(const std::string& path, FileKind kind = FileKind::Zip, const MemberChoice& choice = {},
                    std::uint64_t limit = kMaxRomSize) {
  // Only ArchiveError is turned into text; an exception of an unrelated type leaves this function
  // and fails the test.
  try {
    Take(path, kind, choice, limit);
  } catch (const ArchiveError& error) {
    return error.what();
  }
  // Matches no expected refusal, so an archive that is accepted by mistake shows up as a plain
  // mismatch.
  return "taken";
}

// Gives the offset of the first match, or in.size() when there is none, so a result below the size
// means the bytes were found.
std::size_t Find(const Bytes& in, const Bytes& what) {
  return static_cast<std::size_t>(std::search(in.begin(), in.end(), what.begin(), what.end()) - in.begin());
}

TEST(RomArchive, TheOneRomIsToldByItsContentWhateverItsNameOrPlace) {
  TempFolder folder;
  const Bytes rom = Rom();
  // Four archives are tried, stored or compressed, each with and without ZIP64 fields. The ROM is
  // third in the list, inside a folder and named .bin, so neither its place nor its extension can
  // give it away.
  for (const bool stored : {false, true})
    for (const bool zip64 : {false, true}) {
      const std::string zip = folder / "game.zip";
      WriteZip(zip, {{"readme.txt", Text("Dumped by us."), stored, zip64},
                     {"roms/", {}, true},
                     {"roms/Game (J).bin", rom, stored, zip64},
                     {"cover.png", Text("\x89PNG\r\n\x1A\n...."), stored, zip64}});
      const ArchivedRom taken = Take(zip);
      EXPECT_EQ(taken.member, "roms/Game (J).bin");
      EXPECT_EQ(taken.name, "game.zip:roms/Game (J).bin");
      EXPECT_TRUE(taken.bytes == rom) << "stored " << stored << ", ZIP64 " << zip64;
    }
}

#ifndef _WIN32
// Python's zipfile gives an archive of more than 65,535 files ZIP64's end records (minizip's
// writer, as Debian builds it, does not), and the files' own ZIP64 fields where asked.
TEST(RomArchive, ZipSixtyFourEndRecordsOfAnArchiveOfMoreThan65535Files) {
  TempFolder folder;
  WriteFile(folder / "rom.nes", Rom());
  // The script adds 65,536 empty files and then the ROM, 65,537 in all, which no longer fits the
  // 16-bit count of the ordinary end record.
  const std::string script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    for i in range(65536): z.writestr('empty/%d' % i, b'')\n"
      "    with z.open('Game (E).nes', 'w', force_zip64=True) as f: f.write(open(sys.argv[2], 'rb').read())\n";
  WriteFile(folder / "make.py", Text(script));
  // The paths stand in single quotes for the shell, so the spaces they may hold are kept. The test
  // needs python3 on the path, and fails here if the script does.
  ASSERT_EQ(
      std::system(
          ("python3 '" + folder / "make.py" + "' '" + folder / "many.zip" + "' '" + folder / "rom.nes" + "'").c_str()),
      0);
  const Bytes written = ReadFile(folder / "many.zip");
  // These four bytes are the signature of ZIP64's end record. Finding them shows that the archive
  // really has the form under test, before TakeRomOut reads it.
  ASSERT_LT(Find(written, {'P', 'K', 6, 6}), written.size());
  const ArchivedRom taken = Take(folder / "many.zip");
  EXPECT_EQ(taken.member, "Game (E).nes");
  EXPECT_TRUE(taken.bytes == Rom());
}
#endif

TEST(RomArchive, SeveralRomsAreListedAndOneIsChosenByName) {
  TempFolder folder;
  const std::string zip = folder / "game.zip";
  // The two ROMs differ in their seed, so the bytes taken later tell which one was chosen.
  WriteZip(zip, {{"Game (J).nes", Rom(131088, 1)}, {"notes.txt", Text("two dumps")}, {"Game (U).nes", Rom(131088, 2)}});
  try {
    Take(zip);
    FAIL() << "taken";
  } catch (const SeveralRomsError& error) {
    EXPECT_STREQ(error.what(), "game.zip holds 2 NES ROMs; --member NAME picks one");
    // The names come in the archive's order, and notes.txt is not among them.
    EXPECT_EQ(error.names(), (std::vector<std::string>{"Game (J).nes", "Game (U).nes"}));
  }
  EXPECT_TRUE(Take(zip, FileKind::Zip, {"Game (U).nes"}).bytes == Rom(131088, 2));
  // A name picks any file, ROM or not; what it is is the session's to judge.
  EXPECT_TRUE(Take(zip, FileKind::Zip, {"notes.txt"}).bytes == Text("two dumps"));
  // A chosen name that matches nothing is refused; it does not fall back to one of the ROMs.
  EXPECT_EQ(Refusal(zip, FileKind::Zip, {"Game (E).nes"}), "game.zip holds no file named Game (E).nes");
}

TEST(RomArchive, ADumpWithoutItsHeaderIsTheFileWithNoSignature) {
  TempFolder folder;
  const std::string zip = folder / "dump.zip";
  // 131072 bytes is the default ROM without its 16-byte header, and the 0x55 filling gives it no
  // known signature.
  Bytes dump(131072, 0x55);
  // A readme has no signature either, but no room for the team table.
  WriteZip(zip, {{"Game (J).nes", Rom()},
                 {"readme.txt", Text("Dumped by us.")},
                 {"Game (J).prg", dump},
                 {"cover.png", Text("\x89PNG\r\n\x1A\n....")}});
  // With no name given, the headerless request reverses the usual choice: the file with the iNES
  // signature is passed over, as are the picture and the short readme, which leaves the .prg.
  EXPECT_EQ(Take(zip, FileKind::Zip, {"", LayoutRequest::Headerless}).member, "Game (J).prg");
  WriteZip(zip, {{"cover.png", Text("\x89PNG\r\n\x1A\n....")}, {"Game (J).nes", Rom()}});
  EXPECT_EQ(Refusal(zip, FileKind::Zip, {"", LayoutRequest::Headerless}),
            "game.zip holds no dump without a header: each of its 2 files has a signature of another kind");
}

TEST(RomArchive, AnArchiveWithNoRomSaysSo) {
  TempFolder folder;
  const std::string zip = folder / "game.zip";
  WriteZip(zip, {{"readme.txt", Text("nothing")}, {"cover.png", Text("\x89PNG\r\n\x1A\n....")}});
  EXPECT_EQ(Refusal(zip), "game.zip holds no NES ROM: none of its 2 files has an iNES header");
  // The last field is the password. The encrypted member still counts among the 2 files, but its
  // content cannot be checked for a header, which the message adds in brackets.
  WriteZip(zip, {{"readme.txt", Text("nothing")}, {"Game.nes", Rom(), false, false, "secret"}});
  EXPECT_EQ(Refusal(zip),
            "game.zip holds no NES ROM: none of its 2 files has an iNES header (1 cannot be looked into: it is "
            "encrypted or compressed another way)");
  // A folder's entry does not count as a file, so this archive is reported as holding none.
  WriteZip(zip, {{"folder/", {}, true}});
  EXPECT_EQ(Refusal(zip), "game.zip holds no file");
  // The one file of an archive is taken whatever it is, so that its kind can be named.
  WriteZip(zip, {{"readme.txt", Text("nothing")}});
  EXPECT_TRUE(Take(zip).bytes == Text("nothing"));
}

TEST(RomArchive, HostileAndDamagedZipArchivesAreRefused) {
  TempFolder folder;
  const std::string zip = folder / "game.zip";
  const Bytes rom = Rom();
  // The entry is stored, not compressed, so the ROM's bytes stand in the archive as they are. Find
  // can then locate them, and a changed bit alters the content without upsetting any
  // decompression.
  WriteZip(zip, {{"Game.nes", rom, true}});
  const Bytes good = ReadFile(zip);
  const std::size_t data = Find(good, rom);
  ASSERT_LT(data, good.size());

  struct Case {
    const char* what;
    // Leaving this empty selects `bytes`, which the loop below writes to the file as they are.
    std::vector<ZipEntry> entries;  // written by minizip, unless `bytes` is given
    Bytes bytes;
    std::string refusal;
  };
  Bytes flipped = good;
  // One bit changes inside the ROM's data, while the CRC-32 recorded in the archive stays that of
  // the good ROM.
  flipped[data + 70000] ^= 0x01;
  // This signature at the very start of a file marks the first part of a split archive. The rest
  // is the good archive, so the marker alone must cause the refusal.
  Bytes splitPart = {'P', 'K', 7, 8};
  splitPart.insert(splitPart.end(), good.begin(), good.end());
  Bytes lastPart = good;
  // Finds the end record of the archive's directory, whose fields at offsets 4 and 6 are the
  // number of this part and of the part where the directory starts. Both are 0 in an archive of
  // one part.
  const std::size_t end = Find(lastPart, {'P', 'K', 5, 6});
  lastPart[end + 4] = 1;  // the directory's end record says it is on the second part
  lastPart[end + 6] = 1;
  const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  // The bad CRC row works out its expected number by flipping the same bit in a copy of the ROM,
  // so the message must name both the CRC found and the one recorded. The row cut in its end
  // record loses 10 of that record's 22 bytes.
  const std::vector<Case> cases = {
      {"bad CRC",
       {},
       flipped,
       "game.zip:Game.nes is damaged: its CRC-32 is " + CrcText(Crc32([&] {
         Bytes bad = rom;
         bad[70000] ^= 0x01;
         return bad;
       }())) +
           ", the archive says " + CrcText(Crc32(rom))},
      {"encrypted",
       {{"Game.nes", rom, false, false, "secret"}},
       {},
       "game.zip:Game.nes is encrypted: take it out of the archive with its password first"},
      {"split, first part",
       {},
       splitPart,
       "game.zip is one part of a split archive: join the parts into one archive first"},
      {"split, last part",
       {},
       lastPart,
       "game.zip is one part of a split archive: join the parts into one archive first"},
      {"cut short", {}, truncated, "game.zip is cut short, so nothing is taken from it"},
      {"cut in its end record",
       {},
       Bytes(good.begin(), good.end() - 10),
       "game.zip is cut short, so nothing is taken from it"},
      {"a name that climbs out",
       {{"../../Game.nes", rom}},
       {},
       "game.zip holds a file named ../../Game.nes, which climbs out of its folder with ..; nothing is taken from it"},
      {"a name that climbs out, Windows' way",
       {{"roms\\..\\..\\Game.nes", rom}},
       {},
       "game.zip holds a file named roms\\..\\..\\Game.nes, which climbs out of its folder with ..; nothing is taken "
       "from it"},
      // A name with a terminal's escape sequence is shown escaped, and refused even beside the ROM.
      {"control characters",
       {{"Game.nes", rom}, {"\x1B]0;pwned\x07.txt", Text("x")}},
       {},
       "game.zip holds a file named \\x1B]0;pwned\\x07.txt, which has control characters in its name; nothing is "
       "taken from it"},
      {"a name too long",
       {{std::string(4097, 'a'), rom}},
       {},
       "game.zip holds a file whose name is longer than 4,096 bytes; nothing is taken from it"},
  };
  for (const Case& c : cases) {
    if (c.entries.empty())
      WriteFile(zip, c.bytes);
    else
      WriteZip(zip, c.entries);
    EXPECT_EQ(Refusal(zip), c.refusal) << c.what;
  }
  // A direction override is written out, so the name reads as it is stored.
  WriteZip(zip, {{"Game\u202Eson.nes", rom}});
  EXPECT_EQ(Take(zip).name, "game.zip:Game\\xE2\\x80\\xAEson.nes");
  // Two dots inside a name climb nowhere.
  WriteZip(zip, {{"Game..v1.1..nes", rom}});
  EXPECT_EQ(Take(zip).member, "Game..v1.1..nes");
}

TEST(RomArchive, AZipBombIsRefusedByTheSizeItDeclaresAndNeverInflated) {
  TempFolder folder;
  const std::string zip = folder / "bomb.zip";
  // One byte over the limit, the smallest size that must be refused.
  Bytes big = Rom(kMaxRomSize + 1);
  WriteZip(zip, {{"Game.nes", big}});
  // Gives up the buffer of more than 64 MiB before the archive is read.
  big = {};
  EXPECT_EQ(Refusal(zip), "game.zip:Game.nes inflates to more than 64 MiB, too large for an NES ROM");
  // Under a smaller limit, a ROM of its size is refused the same way.
  WriteZip(zip, {{"Game.nes", Rom(4096)}});
  // The message gives the limit in whole MiB, so 4095 bytes is written as 0 MiB.
  EXPECT_EQ(Refusal(zip, FileKind::Zip, {}, 4095),
            "game.zip:Game.nes inflates to more than 0 MiB, too large for an NES ROM");
  // The limit itself is allowed: 4096 bytes pass under a limit of 4096.
  EXPECT_EQ(Take(zip, FileKind::Zip, {}, 4096).bytes.size(), 4096u);
}

TEST(RomArchive, AGzipFileIsItsOneRomNamedByItsHeaderOrItsOwnName) {
  TempFolder folder;
  const Bytes rom = Rom();
  WriteGzip(folder / "a.gz", rom, "Game (J).nes");
  // The name in the gzip header wins over the file's own: a.gz gives Game (J).nes.
  const ArchivedRom named = TakeRomOut(folder / "a.gz", "a.gz", FileKind::Gzip, {}, "", SystemHost());
  EXPECT_EQ(named.name, "a.gz:Game (J).nes");
  EXPECT_TRUE(named.bytes == rom);
  // No name is stored here, so the member's name comes from the archive's: its folder and the .gz
  // ending are dropped, which leaves game.nes.
  WriteGzip(folder / "game.nes.gz", rom);
  EXPECT_EQ(TakeRomOut(folder / "game.nes.gz", folder / "game.nes.gz", FileKind::Gzip, {}, "", SystemHost()).name,
            folder / "game.nes.gz" + ":game.nes");

  // Two members one after the other are one file, as gzip itself reads them.
  WriteGzip(folder / "first.gz", Bytes(rom.begin(), rom.begin() + 1000));
  // Only the first piece begins with the iNES signature. The comparison below therefore needs both
  // pieces, joined in order, and would fail if reading stopped after the first member.
  WriteGzip(folder / "second.gz", Bytes(rom.begin() + 1000, rom.end()));
  Bytes joined = ReadFile(folder / "first.gz");
  const Bytes second = ReadFile(folder / "second.gz");
  joined.insert(joined.end(), second.begin(), second.end());
  WriteFile(folder / "joined.gz", joined);
  EXPECT_TRUE(TakeRomOut(folder / "joined.gz", "joined.gz", FileKind::Gzip, {}, "", SystemHost()).bytes == rom);
}

TEST(RomArchive, HostileAndDamagedGzipFilesAreRefused) {
  TempFolder folder;
  const std::string gz = folder / "game.nes.gz";
  const Bytes rom = Rom();
  WriteGzip(gz, rom, "game.nes");
  const Bytes good = ReadFile(gz);
  Bytes badCrc = good;
  // A gzip file ends in 8 bytes, the CRC-32 and then the size, 4 bytes each. The sixth byte from
  // the end is the third of the CRC, so the size stays right and only the CRC is wrong.
  badCrc[good.size() - 6] ^= 0xFF;
  Bytes garbage = good;
  garbage.push_back('x');
  struct Case {
    const char* what;
    Bytes bytes;
    std::string refusal;
  };
  // The cut in the trailer takes 3 of its 8 bytes, so the compressed data is whole and only the
  // size is incomplete. It must still be reported as cut short, not as a wrong CRC.
  const std::vector<Case> cases = {
      {"bad CRC", badCrc,
       "game.nes.gz:game.nes is damaged (its CRC-32 or size does not match its content), so "
       "nothing is taken from it"},
      {"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
       "game.nes.gz is cut short, so nothing is taken from it"},
      {"cut in its trailer", Bytes(good.begin(), good.end() - 3),
       "game.nes.gz is cut short, so nothing is taken from it"},
      {"garbage after it", garbage,
       "game.nes.gz is damaged (bytes that are no part of its compressed data follow it), so nothing is taken from it"},
  };
  for (const Case& c : cases) {
    WriteFile(gz, c.bytes);
    EXPECT_EQ(Refusal(gz, FileKind::Gzip), c.refusal) << c.what;
  }
  // The name comes from the gzip header and is held to the same rule as a ZIP member's, although
  // the content is a good ROM.
  WriteGzip(gz, rom, "../../.bashrc");
  EXPECT_EQ(Refusal(gz, FileKind::Gzip),
            "game.nes.gz holds a file named ../../.bashrc, which climbs out of its folder with ..; nothing is taken "
            "from it");
  // A gzip bomb stops at the limit: 64 MiB and a byte of zeros compress to 64 KiB.
  WriteGzip(gz, Bytes(kMaxRomSize + 1, 0), "Game.nes");
  EXPECT_EQ(Refusal(gz, FileKind::Gzip), "game.nes.gz:Game.nes inflates to more than 64 MiB, too large for an NES ROM");
}

TEST(RomArchive, TheNameOfTheRomOnItsOwnEndsInNes) {
  // Folders are dropped at either kind of slash, and the extension becomes .nes or is added where
  // there is none. A name with nothing before its extension becomes rom.nes.
  EXPECT_EQ(RomFileNameOfMember("Game (J).nes"), "Game (J).nes");
  EXPECT_EQ(RomFileNameOfMember("roms/Game (J).bin"), "Game (J).nes");
  EXPECT_EQ(RomFileNameOfMember("roms\\game"), "game.nes");
  EXPECT_EQ(RomFileNameOfMember(".nes"), "rom.nes");
}

}  // namespace
}  // namespace zelvano
