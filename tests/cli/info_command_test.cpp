// info on real ROMs the test makes: the header's fields in words, junk where zeros belong, the
// size against the header's, the checksums, where the team table lies, and JSON for scripts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "cli_fixture.h"
#include "core/crc32.h"
#include "core/hex.h"
#include "core/md5.h"
#include "core/sha1.h"
#include "support/archive_writer.h"

namespace zelvano::testing {
namespace {

// A ROM whose header is `header` (16 bytes) and whose data is `size` bytes of a pattern.
Bytes RomWithHeader(const Bytes& header, std::size_t size) {
  Bytes rom = header;
  const Bytes data = Pattern(size);
  rom.insert(rom.end(), data.begin(), data.end());
  return rom;
}

// The expected sums come from the core's own classes, so these tests check which bytes info sums
// and how it prints them, not the algorithm against known digests.
std::string Md5Of(std::span<const std::uint8_t> bytes) {
  Md5 md5;
  md5.Update(bytes);
  return Md5Hex(md5.Digest());
}

std::string Sha1Of(std::span<const std::uint8_t> bytes) {
  Sha1 sha1;
  sha1.Update(bytes);
  return Sha1Hex(sha1.Digest());
}

class Info : public TeamsProgram {};

TEST_F(Info, SaysEveryFieldOfAnNes20HeaderInWords) {
  // Mapper 257 (byte 6's 1, byte 8's 1 << 8), submapper 2, vertical, battery, PAL; 32 KiB of PRG
  // ROM and 8 KiB of CHR ROM, as declared.
  const Bytes header = {'N', 'E', 'S', 0x1A, 2, 1, 0x13, 0x08, 0x21, 0, 0, 0, 1, 0, 0, 0};
  // The data is as long as the header declares: two units of 16 KiB and one of 8 KiB are 40,960
  // bytes, and the header makes it 40,976.
  const Bytes rom = RomWithHeader(header, 32768 + 8192);
  WriteFile(At("nes20.nes"), rom);
  const ProgramRun run = Run({"info", "nes20.nes"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::span data = std::span(rom).subspan(16);
  // The whole output is compared, so a changed label, order or column width fails here too. The
  // team table's place follows from the layout alone: the file ends long before 0x1AC85 (109,701),
  // and the range is printed all the same. Both ends belong to it: 0xE8 less 0x85 is 99, which
  // makes 100 bytes.
  EXPECT_EQ(run.out,
            "File:                     nes20.nes\n"
            "Kind:                     NES 2.0, read with its 16-byte header\n"
            "PRG ROM:                  32,768 bytes (32 KiB)\n"
            "CHR ROM:                  8,192 bytes (8 KiB)\n"
            "Mapper:                   257, submapper 2\n"
            "Mirroring:                vertical\n"
            "Battery:                  yes: saves are kept\n"
            "Trainer:                  no\n"
            "Console:                  NES/Famicom\n"
            "Timing:                   PAL\n"
            "Size:                     40,976 bytes, as the header declares\n"
            "CRC-32 of the file:       " +
                CrcText(Crc32(rom)) +
                "\n"
                "MD5 of the file:          " +
                Md5Of(rom) +
                "\n"
                "SHA-1 of the file:        " +
                Sha1Of(rom) +
                "\n"
                "CRC-32 after the header:  " +
                CrcText(Crc32(data)) +
                "\n"
                "MD5 after the header:     " +
                Md5Of(data) +
                "\n"
                "SHA-1 after the header:   " +
                Sha1Of(data) +
                "\n"
                "Team table:               0x1AC85 to 0x1ACE8 (100 bytes)\n");
}

TEST_F(Info, NamesJunkInBytesSevenToFifteenAndASizeTheHeaderDoesNotDeclare) {
  // An old dumper's name over bytes 7 to 15: the mapper's high nibble there is no part of it.
  Bytes header = {'N', 'E', 'S', 0x1A, 8, 0, 0x41, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'};
  // Eight units of 16 KiB are declared, 131,072 bytes, and the data falls 100 short; with the
  // header that is 130,988 against 131,088.
  WriteFile(At("old.nes"), RomWithHeader(header, 131072 - 100));
  const ProgramRun old = Run({"info", "old.nes"});
  ASSERT_EQ(old.status, 0) << old.err;
  // The high nibble of byte 6, 0x41, gives 4. Joined with the high nibble of byte 7, 0x44, it
  // would give mapper 68.
  EXPECT_NE(old.out.find("\nMapper:                   4 (MMC3)\n"), std::string::npos) << old.out;
  EXPECT_NE(old.out.find("\nBytes 7-15:               junk where zeros belong: 44 69 73 6B 44 75 64 65 21 "
                         "(DiskDude!); the mapper is read from byte 6 alone\n"),
            std::string::npos)
      << old.out;
  EXPECT_NE(old.out.find("\nSize:                     130,988 bytes: 100 bytes fewer than the header declares "
                         "(131,088)\n"),
            std::string::npos)
      << old.out;
  // A trainer sits between the header and PRG ROM, and is counted in the size declared.
  header = {'N', 'E', 'S', 0x1A, 1, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Header 16, trainer 512, PRG ROM 16,384 and CHR ROM 8,192 make the 25,104 declared, and 7 bytes
  // follow. The same 512 move the team table from 0x1AC85 to 0x1AE85.
  WriteFile(At("trainer.nes"), RomWithHeader(header, 512 + 16384 + 8192 + 7));
  const ProgramRun trainer = Run({"info", "trainer.nes"});
  EXPECT_NE(trainer.out.find("\nTrainer:                  yes: 512 bytes after the header\n"), std::string::npos);
  EXPECT_NE(trainer.out.find("\nBytes 7-15:               zero, as they should be\n"), std::string::npos);
  EXPECT_NE(trainer.out.find(": 7 bytes more than the header declares (25,104)\n"), std::string::npos) << trainer.out;
  // The core's rule puts the team table after the trainer.
  EXPECT_NE(trainer.out.find("\nTeam table:               0x1AE85 to 0x1AEE8 (100 bytes)\n"), std::string::npos)
      << trainer.out;
}

TEST_F(Info, JsonCarriesTheSameFieldsForScripts) {
  Bytes rom = SampleRom();
  const Bytes header = {'N', 'E', 'S', 0x1A, 8, 0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Only the first 16 bytes are replaced, so the sample's data stays as it was. The new header
  // declares more than the sample holds, which keeps the declared size and the real one apart in
  // the checks below.
  std::copy(header.begin(), header.end(), rom.begin());
  WriteZip(At("game.zip"), {{"Game (J).nes", rom}});
  const ProgramRun run = Run({"info", "game.zip", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json info = nlohmann::json::parse(run.out);
  // A ROM read out of an archive is named as archive, colon, member. The two parts are also given
  // alone, so a script need not split the name.
  EXPECT_EQ(info["file"], "game.zip:Game (J).nes");
  EXPECT_EQ(info["archive"], "game.zip");
  EXPECT_EQ(info["member"], "Game (J).nes");
  EXPECT_EQ(info["kind"], "iNES");
  EXPECT_EQ(info["layout"], "headered");
  EXPECT_EQ(info["header"]["mapper"], 2);
  EXPECT_EQ(info["header"]["mirroring"], "vertical");
  // Bytes 7 to 15 are zero in this header, which JSON says with null where the text output uses
  // words.
  EXPECT_EQ(info["header"]["junk"], nullptr);
  EXPECT_EQ(info["size"]["declared"], 131088);
  EXPECT_EQ(info["size"]["bytes"], rom.size());
  EXPECT_EQ(info["sums"]["file"]["crc32"], CrcText(Crc32(rom)));
  EXPECT_EQ(info["sums"]["data"]["sha1"], Sha1Of(std::span(rom).subspan(16)));
  EXPECT_EQ(info["sums"]["data"]["size"], rom.size() - 16);
  // Plain numbers here, where the text output writes hexadecimal.
  EXPECT_EQ(info["teamTable"]["start"], kTableStart);
  EXPECT_EQ(info["teamTable"]["end"], kTableEnd);
}

TEST_F(Info, ADumpWithoutItsHeaderHasNoHeaderFieldsAndARefusedFileTheCoresText) {
  Bytes dump = SampleRom();
  // Without the header everything lies 16 bytes earlier, so the table that a headered file has at
  // 0x1AC85 is expected at 0x1AC75.
  dump.erase(dump.begin(), dump.begin() + 16);
  WriteFile(At("dump.bin"), dump);
  const ProgramRun headerless = Run({"info", "dump.bin", "--headerless"});
  ASSERT_EQ(headerless.status, 0) << headerless.err;
  // With no header to leave out there is one set of sums instead of two, and the size is compared
  // with nothing.
  EXPECT_EQ(headerless.out,
            "File:        dump.bin\n"
            "Kind:        a dump without its 16-byte header\n"
            "Size:        109,849 bytes\n"
            "CRC-32:      " +
                CrcText(Crc32(dump)) +
                "\n"
                "MD5:         " +
                Md5Of(dump) +
                "\n"
                "SHA-1:       " +
                Sha1Of(dump) +
                "\n"
                "Team table:  0x1AC75 to 0x1ACD8 (100 bytes)\n");
  // The same file without the flag is refused, and standard output stays empty, so a script
  // reading it cannot take the refusal for a result.
  const ProgramRun refused = Run({"info", "dump.bin"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "zelvano-teams: dump.bin has no iNES header, so it is not opened as an NES ROM. If it is a dump without "
            "its 16-byte header, give --headerless; --force reads it at the usual offsets anyway.\n");
}

}  // namespace
}  // namespace zelvano::testing
