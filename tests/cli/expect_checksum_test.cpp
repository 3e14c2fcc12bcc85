// --expect CHECKSUM on apply and diff ROM PATCH: the ROM must be the dump a patch's readme names,
// by the CRC-32 or SHA-1 of the whole file or of the data after its header, or nothing is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_fixture.h"
#include "core/crc32.h"
#include "core/hex.h"
#include "core/sha1.h"

namespace zelvano::testing {
namespace {

// Each call starts a fresh Sha1, so the digest of the whole file and that of its data never run
// together.
std::string Sha1Of(std::span<const std::uint8_t> bytes) {
  Sha1 sha1;
  sha1.Update(bytes);
  return Sha1Hex(sha1.Digest());
}

// Makes the same edit available as an IPS and as a BPS before each test; a failed ASSERT in SetUp
// keeps the test body from running without them.
class ExpectChecksum : public EditedRomProgram {
protected:
  void SetUp() override {
    EditedRomProgram::SetUp();
    ASSERT_EQ(Run({"patch", "game.nes", "edited.nes", "--output", "balance.ips"}).status, 0);
    ASSERT_EQ(Run({"patch", "game.nes", "edited.nes", "--output", "balance.bps"}).status, 0);
  }
  // Hides the inherited rom_, which is a path, so the tests here name the file as "game.nes". It
  // must stay declared before data_, which is initialised from it and only views its bytes.
  const Bytes rom_ = SampleRom();
  const std::span<const std::uint8_t> data_ = std::span(rom_).subspan(16);
};

TEST_F(ExpectChecksum, EitherTheFilesOrItsDatasChecksumInEitherCaseLetsThePatchOn) {
  for (const std::string& expected : {CrcText(Crc32(rom_)), CrcText(Crc32(data_)), Sha1Of(rom_), Sha1Of(data_), [&] {
                                        std::string lower = CrcText(Crc32(data_));
                                        for (char& c : lower)
                                          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                                        return lower;
                                      }()}) {
    for (const char* patch : {"balance.ips", "balance.bps"}) {
      // Every pass writes the same out.nes, so from the second one on --overwrite is needed.
      const ProgramRun run =
          Run({"apply", "game.nes", patch, "--output", "out.nes", "--overwrite", "--expect", expected});
      ASSERT_EQ(run.status, 0) << expected << " " << patch << ": " << run.err;
      EXPECT_EQ(ReadFile(At("out.nes")), edited_);
    }
    const ProgramRun diff = Run({"diff", "game.nes", "balance.ips", "--expect", expected});
    // Status 1 is diff's answer for differences found; a refused checksum would give 2.
    EXPECT_EQ(diff.status, 1) << diff.err;
  }
}

TEST_F(ExpectChecksum, AnotherDumpIsRefusedWithBothOfItsChecksumsAndNothingWritten) {
  Bytes other = SampleRom();
  // Offset 100 lies past the 16-byte header (byte 84 of the data), so this one flipped bit changes
  // both checksums; a flip within the header would leave the data's checksum matching.
  other[100] ^= 1;
  WriteFile(At("other.nes"), other);
  const std::span otherData = std::span(other).subspan(16);
  // Left without its ending, because apply adds "; nothing written" and diff, which never writes,
  // does not.
  const std::string crcRefusal = "zelvano-teams: other.nes is not the ROM expected (CRC-32 " + CrcText(Crc32(data_)) +
                                 "): its CRC-32 is " + CrcText(Crc32(other)) + " for the whole file, " +
                                 CrcText(Crc32(otherData)) + " for the data after its 16-byte header";
  // An IPS holds no checksum of its source, so only --expect can turn this ROM away.
  const ProgramRun apply =
      Run({"apply", "other.nes", "balance.ips", "--output", "out.nes", "--expect", CrcText(Crc32(data_))});
  EXPECT_EQ(apply.status, 1);
  EXPECT_EQ(apply.err, crcRefusal + "; nothing written\n");
  EXPECT_FALSE(std::filesystem::exists(At("out.nes")));
  // The refusal follows the kind of checksum given: a SHA-1 here, so both of the file's are
  // reported as SHA-1.
  const ProgramRun inPlace = Run({"apply", "other.nes", "balance.ips", "--in-place", "--expect", Sha1Of(rom_)});
  EXPECT_EQ(inPlace.status, 1);
  EXPECT_EQ(inPlace.err, "zelvano-teams: other.nes is not the ROM expected (SHA-1 " + Sha1Of(rom_) +
                             "): its SHA-1 is " + Sha1Of(other) + " for the whole file, " + Sha1Of(otherData) +
                             " for the data after its 16-byte header; nothing written\n");
  EXPECT_EQ(ReadFile(At("other.nes")), other);
  const ProgramRun diff = Run({"diff", "other.nes", "balance.ips", "--expect", CrcText(Crc32(data_))});
  EXPECT_EQ(diff.status, 2);
  EXPECT_EQ(diff.out, "");
  EXPECT_EQ(diff.err, crcRefusal + "\n");
}

TEST_F(ExpectChecksum, IsRefusedWhenItIsNoChecksumOrThereIsNoPatch) {
  // In turn: one digit short, one too many, eight characters with a non-hexadecimal g, and a
  // prefix that makes ten characters.
  for (const std::string bad : {"1234567", "123456789", "12345g78", "0x12345678"}) {
    const ProgramRun run = Run({"apply", "game.nes", "balance.ips", "--output", "out.nes", "--expect", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.err, "zelvano-teams: --expect: '" + bad +
                           "' is neither a CRC-32 (8 hexadecimal digits) nor a SHA-1 (40)\nRun 'zelvano-teams "
                           "--help' for usage.\n");
  }
  // The checksum is game.nes's own, so the refusal comes from the second file being no patch, not
  // from a mismatch.
  const ProgramRun twoRoms = Run({"diff", "game.nes", "edited.nes", "--expect", CrcText(Crc32(rom_))});
  EXPECT_EQ(twoRoms.status, 2);
  EXPECT_EQ(twoRoms.err, "zelvano-teams: --expect is for a patch, and edited.nes is not one\n");
}

}  // namespace
}  // namespace zelvano::testing
