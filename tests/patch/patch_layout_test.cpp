// Where a patch goes in a ROM whose header differs from the copy it was made on, and the sizes a
// patch may have and declare.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "patch/bps.h"
#include "support/bps_by_hand.h"
#include "core/crc32.h"
#include "core/hex.h"
#include "patch/ips.h"
#include "core/message_text.h"
#include "patch/patch_effect.h"
#include "patch/patch_layout.h"
#include "patch/patch_size_limit.h"
#include "support/patch_failure.h"

namespace zelvano::patch {
namespace {

constexpr std::size_t kHeader = 16;
constexpr std::size_t kFirstRecord = 0x1AC85;  // Nekketsu's, in a ROM with its header
constexpr std::size_t kRecordsEnd = kFirstRecord + 100;

// A ROM with its iNES header, bytes whose neighbours differ, and the records a little before the end.
Bytes HeaderedRom() {
  Bytes rom(kRecordsEnd + 64);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  rom[0] = 'N', rom[1] = 'E', rom[2] = 'S', rom[3] = 0x1A;
  return rom;
}

Bytes WithoutHeader(const Bytes& rom) { return Bytes(rom.begin() + kHeader, rom.end()); }

// An IPS of plain records: (offset, bytes).
Bytes Ips(const std::vector<IpsRecord>& records) { return WriteIps(records); }

constexpr const char* kWay = "--patch-layout headerless";

TEST(PatchLayout, ABpsMadeOnTheHeaderlessDataIsAppliedAfterTheHeader) {
  const Bytes rom = HeaderedRom();
  Bytes edited = rom;
  edited[kFirstRecord + 5] = 99;
  // Made on a dump without the header: its source is the data after it.
  const Bytes patch = MakeBps(WithoutHeader(rom), WithoutHeader(edited));
  const PlacedPatch placed = ApplyToRom(rom, RomLayout::WithHeader, patch, std::nullopt);
  EXPECT_EQ(placed.patched.target, edited);
  EXPECT_EQ(placed.placement, Placement::AfterHeader);
  EXPECT_EQ(PlacementText(placed, "balance.bps", kWay),
            "balance.bps was made for a headerless dump; applied after this ROM's header");

  // As written when it was made on this very file: nothing to say.
  const PlacedPatch same = ApplyToRom(rom, RomLayout::WithHeader, MakeBps(rom, edited), std::nullopt);
  EXPECT_EQ(same.patched.target, edited);
  EXPECT_EQ(same.placement, Placement::AsWritten);
  EXPECT_EQ(PlacementText(same, "balance.bps", kWay), "");
}

TEST(PatchLayout, ABpsMadeOnAHeaderedCopyIsRefusedForAHeaderlessDump) {
  const Bytes rom = HeaderedRom();
  Bytes edited = rom;
  edited[kFirstRecord] = 1;
  const Bytes patch = MakeBps(rom, edited);
  const std::string why = "the patch was made for a copy with its 16-byte iNES header (109,865 bytes, CRC-32 " +
                          CrcText(Crc32(rom)) + "); this dump has none, and the header's 16 bytes are not known";
  EXPECT_EQ(Failure([&] { ApplyToRom(WithoutHeader(rom), RomLayout::Headerless, patch, std::nullopt); }), why);
  // Told so, it is refused for the same reason.
  EXPECT_EQ(Failure([&] { ApplyToRom(WithoutHeader(rom), RomLayout::Headerless, patch, RomLayout::WithHeader); }), why);
  // A BPS for another file altogether is still refused by its checksum.
  Bytes other = rom;
  other[100] ^= 1;
  EXPECT_EQ(Failure([&] { ApplyToRom(other, RomLayout::WithHeader, patch, std::nullopt); }).substr(0, 43),
            "the patch was made for another file: CRC-32");
}

TEST(PatchLayout, AnIpsGoesWhereOnlyOneReadingKeepsItInsideTheTeamRecords) {
  const Bytes rom = HeaderedRom();
  struct Row {
    const char* name;
    Bytes rom;
    RomLayout layout;
    std::size_t offset, size;  // the record the patch holds
    Placement placement;
    std::size_t landsAt;
    const char* text;
  };
  const Row rows[] = {
      // Nekketsu's first members in a headerless patch: before the records as written.
      {"headerless patch, headered ROM", rom, RomLayout::WithHeader, kFirstRecord - kHeader, 16, Placement::AfterHeader,
       kFirstRecord, "p.ips was made for a headerless dump; applied after this ROM's header"},
      // Oklahoma's last members in a headered patch: past a dump's records as written.
      {"headered patch, headerless dump", WithoutHeader(rom), RomLayout::Headerless, kRecordsEnd - 16, 16,
       Placement::WithoutHeader, kRecordsEnd - 32,
       "p.ips was made for a copy with its 16-byte iNES header; applied 16 bytes earlier in this headerless dump"},
      {"in the 84 bytes both share", rom, RomLayout::WithHeader, kFirstRecord + 40, 4, Placement::AsWritten,
       kFirstRecord + 40,
       "p.ips: an IPS patch cannot tell which header it was made for; applied as written (--patch-layout headerless "
       "reads it as made on a headerless dump)"},
      {"outside the records either way", rom, RomLayout::WithHeader, 0x8000, 4, Placement::AsWritten, 0x8000,
       "p.ips: an IPS patch cannot tell which header it was made for; applied as written (--patch-layout headerless "
       "reads it as made on a headerless dump)"},
      {"a dump's edit in both readings", WithoutHeader(rom), RomLayout::Headerless, kFirstRecord, 4,
       Placement::AsWritten, kFirstRecord,
       "p.ips: an IPS patch cannot tell which header it was made for; applied as written (--patch-layout headered "
       "reads it as made on a copy with its 16-byte iNES header)"},
  };
  for (const Row& row : rows) {
    const Bytes bytes(row.size, 0xEE);
    const PlacedPatch placed =
        ApplyToRom(row.rom, row.layout, Ips({{static_cast<std::uint32_t>(row.offset), bytes}}), std::nullopt);
    Bytes expected = row.rom;
    std::fill_n(expected.begin() + static_cast<long>(row.landsAt), row.size, 0xEE);
    EXPECT_EQ(placed.patched.target, expected) << row.name;
    EXPECT_EQ(placed.placement, row.placement) << row.name;
    const std::string way = "--patch-layout " + std::string(LayoutName(placed.otherReading));
    EXPECT_EQ(PlacementText(placed, "p.ips", way), row.text) << row.name;
  }
}

TEST(PatchLayout, TheUsersWordPlacesAPatchThatCannotTell) {
  const Bytes rom = HeaderedRom();
  const Bytes patch = Ips({{static_cast<std::uint32_t>(kFirstRecord + 40), {1, 2, 3, 4}}});
  Bytes after = rom;
  std::copy_n(Bytes{1, 2, 3, 4}.begin(), 4, after.begin() + static_cast<long>(kFirstRecord + 56));
  const PlacedPatch told = ApplyToRom(rom, RomLayout::WithHeader, patch, RomLayout::Headerless);
  EXPECT_EQ(told.patched.target, after);
  EXPECT_EQ(told.reason, PlacementReason::Told);
  EXPECT_EQ(PlacementText(told, "p.ips", kWay),
            "p.ips was made for a headerless dump; applied after this ROM's header");
  // The layout the ROM has: as written, and nothing to say.
  const PlacedPatch same = ApplyToRom(rom, RomLayout::WithHeader, patch, RomLayout::WithHeader);
  EXPECT_EQ(PlacementText(same, "p.ips", kWay), "");
  EXPECT_EQ(same.patched.target[kFirstRecord + 40], 1);
  // A patch that writes the header cannot be moved into a dump that has none.
  EXPECT_EQ(Failure([&] {
              ApplyToRom(WithoutHeader(rom), RomLayout::Headerless, Ips({{4, {0}}}), RomLayout::WithHeader);
            }),
            "the patch changes the 16-byte iNES header at 0x4, which this dump lacks");
  EXPECT_EQ(LayoutNamed("HeaderLess"), RomLayout::Headerless);
  EXPECT_EQ(LayoutNamed("headered"), RomLayout::WithHeader);
  EXPECT_EQ(LayoutNamed("header"), std::nullopt);
  // The readings a user chooses between, by name.
  EXPECT_EQ(ReadingText(std::nullopt), "as written");
  EXPECT_EQ(ReadingText(RomLayout::Headerless), "made on a headerless dump");
  EXPECT_EQ(ReadingText(RomLayout::WithHeader), "made on a copy with its 16-byte iNES header");
}

// A ROM read with the room a patch asks for is patched where it lies, even when the patch grows
// it: a large file is not copied again. A patch that cannot use the room asks for none.
TEST(PatchLayout, ARomReadWithTheRoomAskedForIsPatchedWhereItLies) {
  const Bytes rom = HeaderedRom();
  const Bytes grows = Ips({{0x200, {9}}, {static_cast<std::uint32_t>(rom.size() + 4000), Bytes(100, 7)}});
  ASSERT_EQ(RoomToApply(grows), rom.size() + 4100);
  Bytes read;
  read.reserve(RoomToApply(grows));
  read.assign(rom.begin(), rom.end());
  const std::uint8_t* const where = read.data();
  const PlacedPatch placed = ApplyToRom(std::move(read), RomLayout::WithHeader, grows, std::nullopt);
  EXPECT_EQ(placed.patched.target.data(), where);
  EXPECT_EQ(placed.patched.target, ApplyToRom(rom, RomLayout::WithHeader, grows, std::nullopt).patched.target);

  // A run record counts to its end; a BPS makes a new buffer; a broken patch is refused later.
  Bytes run = {'P', 'A', 'T', 'C', 'H', 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0xAA, 'E', 'O', 'F'};
  EXPECT_EQ(RoomToApply(run), 0x10000u + 0x30);
  EXPECT_EQ(RoomToApply(MakePatch(PatchKind::Bps, rom, Bytes(rom.size() * 2, 1))), 0u);
  run.pop_back();
  EXPECT_EQ(RoomToApply(run), 0u);
  EXPECT_EQ(RoomToApply(Bytes{'N', 'E', 'S', 0x1A}), 0u);
}

// --- Sizes ----------------------------------------------------------------------------------------

TEST(PatchSizes, DeclaredSizesPastTheRomLimitAreRefusedBeforeAnyWork) {
  using zelvano::testing::Action;
  using zelvano::testing::Number;
  const Bytes rom = HeaderedRom();
  // A few bytes that would make 1 GiB: one byte stored, then copied over and over.
  zelvano::testing::PatchBytes huge{'B', 'P', 'S', '1'};
  Number(huge, rom.size());
  Number(huge, std::uint64_t{1} << 30);
  Number(huge, 0);
  for (const Bytes& part : {Action(1, 1), Bytes{0x42}, Action(3, (std::uint64_t{1} << 30) - 1), Bytes{0x80}})
    huge.insert(huge.end(), part.begin(), part.end());
  zelvano::testing::Crc(huge, rom);
  huge.insert(huge.end(), {0, 0, 0, 0});  // the target's CRC-32: never reached
  zelvano::testing::Crc(huge, huge);
  EXPECT_LT(huge.size(), 40u);
  EXPECT_EQ(Failure([&] { ApplyToRom(rom, RomLayout::WithHeader, huge, std::nullopt); }),
            "The patch would make a file of 1,073,741,824 bytes, larger than 64 MiB, too large for an NES ROM");

  // Refused by what it declares although its own checksum is wrong: nothing else was looked at.
  zelvano::testing::PatchBytes forSource{'B', 'P', 'S', '1'};
  Number(forSource, (std::uint64_t{64} << 20) + 1);
  Number(forSource, 1);
  Number(forSource, 0);
  forSource.insert(forSource.end(), 12, 0);
  EXPECT_EQ(Failure([&] { ApplyToRom(rom, RomLayout::WithHeader, forSource, std::nullopt); }),
            "The patch is for a file of 67,108,865 bytes, larger than 64 MiB, too large for an NES ROM");
  EXPECT_EQ(Failure([&] { CheckDeclaredSizes(forSource); }),
            "The patch is for a file of 67,108,865 bytes, larger than 64 MiB, too large for an NES ROM");

  // At the limit both are taken as far as the sizes go.
  zelvano::testing::PatchBytes atLimit{'B', 'P', 'S', '1'};
  Number(atLimit, std::uint64_t{64} << 20);
  Number(atLimit, std::uint64_t{64} << 20);
  Number(atLimit, 0);
  atLimit.insert(atLimit.end(), 12, 0);
  EXPECT_EQ(Failure([&] { CheckDeclaredSizes(atLimit); }), "accepted");
}

TEST(PatchSizes, APatchFileLargerThanAnyPatchOfARomIsRefusedByItsSize) {
  EXPECT_EQ(Failure([] { CheckPatchFileSize(std::uint64_t{128} << 20); }), "accepted");
  EXPECT_EQ(Failure([] { CheckPatchFileSize((std::uint64_t{128} << 20) + 1); }),
            "The file is larger than 128 MiB, too large for a patch of an NES ROM");
  // The largest IPS without overlapping records: a one-byte record for every byte it can reach.
  EXPECT_LE(5 + 6 * (kIpsReach + 0xFFFF) + 3, kMaxPatchSize);
}

// A patch's effect names the header apart from the other bytes, and where it gives the file a
// header or takes it away, the records and the data are compared where each file holds them.
TEST(PatchEffect, TheHeaderIsNamedAndAFileThatGainsOrLosesOneIsComparedByItsData) {
  const Bytes headered = HeaderedRom();
  const Bytes dump = WithoutHeader(headered);
  Bytes edited = headered;
  edited[4] ^= 1;
  edited[6] ^= 1, edited[7] ^= 1;
  edited[0x20] ^= 1;
  const std::string size = GroupedNumber(headered.size());
  const std::string less = GroupedNumber(dump.size());
  // The same ROM with a trainer declared and placed after its header: the data is unchanged.
  Bytes trained = headered;
  trained[6] |= 0x04;
  trained.insert(trained.begin() + kInesHeaderSize, kTrainerSize, 0xEA);
  const std::string more = GroupedNumber(trained.size());
  struct Row {
    const char* what;
    const Bytes& before;
    RomLayout layoutBefore;
    const Bytes& after;
    RomLayout layoutAfter;
    std::vector<std::string> lines;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"header bytes and one after them",
            headered,
            RomLayout::WithHeader,
            edited,
            RomLayout::WithHeader,
            {"changes the iNES header: 0x4, 1 byte", "changes the iNES header: 0x6-0x7, 2 bytes",
             "also changes 0x20, 1 byte outside the team records"}},
           {"the header taken away",
            headered,
            RomLayout::WithHeader,
            dump,
            RomLayout::Headerless,
            {"changes the iNES header: the patched file has none, so its records lie 16 bytes earlier",
             "the file shrinks from " + size + " to " + less + " bytes"}},
           {"a header given to a dump",
            dump,
            RomLayout::Headerless,
            edited,
            RomLayout::WithHeader,
            {"changes the iNES header: the patched file has one, so its records lie 16 bytes later",
             "also changes 0x20, 1 byte outside the team records",
             "the file grows from " + less + " to " + size + " bytes"}},
           {"a trainer declared and put before the data",
            headered,
            RomLayout::WithHeader,
            trained,
            RomLayout::WithTrainer,
            {"changes the iNES header: the patched file declares a trainer, so its records lie 512 bytes later",
             "changes the iNES header: 0x6, 1 byte", "the file grows from " + size + " to " + more + " bytes"}},
           {"the trainer taken away again",
            trained,
            RomLayout::WithTrainer,
            headered,
            RomLayout::WithHeader,
            {"changes the iNES header: the patched file declares no trainer, so its records lie 512 bytes earlier",
             "changes the iNES header: 0x6, 1 byte", "the file shrinks from " + more + " to " + size + " bytes"}},
       })
    EXPECT_EQ(EffectLines(EffectOf(row.before, row.layoutBefore, row.after, row.layoutAfter)), row.lines) << row.what;
}

// What a patch's first bytes settle is refused before the rest is read, in the words the whole
// patch's refusal has; what only the rest can tell passes. Where the first bytes are the whole
// patch, applying it says the same.
TEST(PatchSizes, WhatAPatchsFirstBytesSettleIsRefusedBeforeTheRestIsRead) {
  const Bytes source = HeaderedRom();
  const auto ips = [](std::initializer_list<Bytes> parts) {
    Bytes out{'P', 'A', 'T', 'C', 'H'};
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const auto bps = [](std::uint64_t sourceSize, std::uint64_t targetSize) {
    zelvano::testing::PatchBytes out{'B', 'P', 'S', '1'};
    zelvano::testing::Number(out, sourceSize);
    zelvano::testing::Number(out, targetSize);
    return out;
  };
  const Bytes eof{'E', 'O', 'F'};
  const Bytes emptyRun{0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x07};
  const Bytes goodRecord{0x00, 0x00, 0x20, 0x00, 0x01, 0x09};
  const std::uint64_t mib = std::uint64_t{1} << 20;
  struct Row {
    const char* what;
    Bytes head;
    std::uint64_t size;
    std::string refusal;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"an IPS whose first record is an empty run", ips({emptyRun}), 120 * mib,
            "the IPS patch has an empty run at 0x10"},
           {"an empty run after a good record", ips({goodRecord, emptyRun}), 120 * mib,
            "the IPS patch has an empty run at 0x10"},
           {"EOF with 120 MiB after it", ips({eof}), 120 * mib,
            "the IPS patch has " + std::to_string(120 * mib - 8) + " stray bytes after EOF"},
           {"EOF and a cut", ips({eof, {0x01, 0x00, 0x00}}), 11, "accepted"},
           {"EOF and a cut past the first bytes", ips({eof}), 11, "accepted"},
           {"a record longer than the first bytes", ips({{0x00, 0x00, 0x20, 0xFF, 0xFF, 0x01}}), 120 * mib, "accepted"},
           {"a whole IPS cut inside a record", ips({{0x00, 0x00, 0x20, 0x00, 0x05, 0x01}}), 11,
            "the IPS patch is cut short"},
           {"a BPS that declares a result of 1 GiB", bps(source.size(), std::uint64_t{1} << 30), 100 * mib,
            "The patch would make a file of 1,073,741,824 bytes, larger than 64 MiB, too large for an NES ROM"},
           {"a BPS for a source over the limit", bps(65 * mib, 1), 1000,
            "The patch is for a file of 68,157,440 bytes, larger than 64 MiB, too large for an NES ROM"},
           {"a BPS too short to be one", {'B', 'P', 'S', '1'}, 18, "the patch is damaged: it is cut short"},
           {"a BPS whose sizes run past the first bytes", {'B', 'P', 'S', '1', 0x00}, 1000, "accepted"},
           {"a patch larger than any patch of a ROM", ips({goodRecord}), 129 * mib,
            "The file is larger than 128 MiB, too large for a patch of an NES ROM"},
           {"neither kind", {'h', 'e', 'l', 'l', 'o'}, 1000, "accepted"},
       }) {
    EXPECT_EQ(Failure([&] { CheckPatchStart(row.head, row.size); }), row.refusal) << row.what;
    if (row.size == row.head.size() && row.refusal != "accepted") {
      EXPECT_EQ(Failure([&] { ApplyToRom(source, RomLayout::WithHeader, row.head, std::nullopt); }), row.refusal)
          << row.what;
    }
  }
}

TEST(PatchSizes, CountsAreGroupedByThousands) {
  for (const auto& [value, text] : std::initializer_list<std::pair<std::uint64_t, const char*>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {262160, "262,160"}, {1073741824, "1,073,741,824"}})
    EXPECT_EQ(GroupedNumber(value), text);
}

}  // namespace
}  // namespace zelvano::patch
