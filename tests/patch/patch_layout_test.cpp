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

// The team line for byte `at` of a headered ROM changing from `rom`'s value to `to`.
std::string Line(const Bytes& rom, std::size_t at, int to) {
  const int k = static_cast<int>(at - kFirstRecord);
  return ValueNameText(k / 20, (k % 20) / 4 + 1, k % 4) + ": " + std::to_string(rom[at]) + " -> " + std::to_string(to);
}

TEST(PatchLayout, ABpsMadeOnTheHeaderlessDataIsAppliedAfterTheHeader) {
  const Bytes rom = HeaderedRom();
  Bytes edited = rom;
  edited[kFirstRecord + 5] = 99;
  // Made on a dump without the header: its source is the data after it, which its CRC-32 proves.
  const Bytes patch = MakeBps(WithoutHeader(rom), WithoutHeader(edited));
  const PlacedPatch placed = ApplyToRom(rom, RomLayout::WithHeader, patch, std::nullopt);
  EXPECT_EQ(placed.patched.target, edited);
  EXPECT_EQ(placed.placement, Placement::AfterHeader);
  EXPECT_EQ(placed.reason, PlacementReason::Proven);
  EXPECT_EQ(PlacementText(placed, "balance.bps"),
            "balance.bps was made for a headerless dump; applied after this ROM's header");
  EXPECT_EQ(SourceText(placed, "balance.bps"), "balance.bps was made for this ROM's data after its 16-byte header");

  // As written when it was made on this very file: nothing to say.
  const PlacedPatch same = ApplyToRom(rom, RomLayout::WithHeader, MakeBps(rom, edited), std::nullopt);
  EXPECT_EQ(same.patched.target, edited);
  EXPECT_EQ(same.placement, Placement::AsWritten);
  EXPECT_EQ(PlacementText(same, "balance.bps"), "");
  EXPECT_TRUE(ReadingsText(same, "balance.bps", "--patch-layout after-header").empty());
}

// A BPS is refused by its checksum, and the refusal says so: what the patch's source has against
// what this file (and, in a ROM with a header, its data after it) has, never a conclusion drawn
// from a size that a header added or taken away would explain.
TEST(PatchLayout, ABpsForAnotherFileIsRefusedByItsChecksum) {
  const Bytes rom = HeaderedRom();
  Bytes edited = rom;
  edited[kFirstRecord] = 1;
  const std::string whole = CrcText(Crc32(rom));
  const std::string data = CrcText(Crc32(WithoutHeader(rom)));
  Bytes other = rom;
  other[100] ^= 1;
  const std::string otherWhole = CrcText(Crc32(other));
  const std::string otherData = CrcText(Crc32(WithoutHeader(other)));
  const Bytes fromRom = MakeBps(rom, edited);
  const Bytes fromData = MakeBps(WithoutHeader(rom), WithoutHeader(edited));
  const struct {
    const char* name;
    Bytes rom;
    RomLayout layout;
    const Bytes& patch;
    std::optional<Placement> told;
    std::string why;
  } rows[] = {
      {"made with the header, given the dump", WithoutHeader(rom), RomLayout::Headerless, fromRom, std::nullopt,
       "the patch was made for another file: CRC-32 " + whole + " of 109,865 bytes expected, this file has " + data +
           " of 109,849 bytes; if it was made on a copy with the 16-byte iNES header this dump lacks, it cannot be "
           "applied to it: the header's bytes are not known"},
      {"told it was made with the header", WithoutHeader(rom), RomLayout::Headerless, fromRom, Placement::MinusHeader,
       "a BPS cannot go 16 bytes earlier: the CRC-32 of the file it was made for covers a 16-byte iNES header, whose "
       "bytes this dump lacks"},
      {"another ROM of the same size", other, RomLayout::WithHeader, fromRom, std::nullopt,
       "the patch was made for another file: CRC-32 " + whole + " expected, this file has " + otherWhole},
      // The size of this ROM's data, but not its checksum: both are named, neither blamed on the size.
      {"another ROM's headerless dump", other, RomLayout::WithHeader, fromData, std::nullopt,
       "the patch was made for another file: CRC-32 " + data + " of 109,849 bytes expected, this file has " +
           otherWhole + " of 109,865 bytes, its data after the 16-byte iNES header " + otherData},
      {"told after the header, made on the whole", rom, RomLayout::WithHeader, fromRom, Placement::AfterHeader,
       "the patch was made for another file: CRC-32 " + whole +
           " of 109,865 bytes expected, this ROM's data after its 16-byte iNES header has " + data +
           " of 109,849 bytes"},
      {"told as written, made on the data", rom, RomLayout::WithHeader, fromData, Placement::AsWritten,
       "the patch was made for another file: CRC-32 " + data + " of 109,849 bytes expected, this file has " + whole +
           " of 109,865 bytes"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Failure([&] { ApplyToRom(row.rom, row.layout, row.patch, row.told); }), row.why) << row.name;
  // The data's own patch, told so, goes where it was made.
  EXPECT_EQ(ApplyToRom(rom, RomLayout::WithHeader, fromData, Placement::AfterHeader).patched.target, edited);
}

// An IPS carries no checksum, and any record fits either layout: it is applied as written unless
// told otherwise. Where the other reading would change the team records differently, both
// readings' changes are given; where it would change them alike (or cannot be applied), nothing.
TEST(PatchLayout, AnIpsIsAppliedAsWrittenAndItsOtherReadingShownWhereTheRecordsDiffer) {
  const Bytes rom = HeaderedRom();
  const Bytes dump = WithoutHeader(rom);
  const std::size_t oklahoma5Defense = kRecordsEnd - 1;
  Bytes twice = rom;
  twice[kFirstRecord + 56] = twice[kFirstRecord + 40];
  struct Row {
    const char* name;
    const Bytes& rom;
    RomLayout layout;
    std::vector<IpsRecord> records;
    std::vector<std::string> readings;  // ReadingsText's lines after the first; none for no note
  };
  const Row rows[] = {
      // Made on a headerless dump: Oklahoma member 5 DEFENSE and the three bytes after the table,
      // which as written land 16 bytes earlier.
      {"a dump's last value and the bytes after it",
       rom,
       RomLayout::WithHeader,
       {{static_cast<std::uint32_t>(oklahoma5Defense - kHeader), {1, 2, 3, 4}}},
       {"  as written: " + Line(rom, oklahoma5Defense - 16, 1), "  as written: " + Line(rom, oklahoma5Defense - 15, 2),
        "  as written: " + Line(rom, oklahoma5Defense - 14, 3), "  as written: " + Line(rom, oklahoma5Defense - 13, 4),
        "  made on a headerless dump: " + Line(rom, oklahoma5Defense, 1)}},
      // Just before the table, as `patch --whole` writes a change there: as written no value changes.
      {"the byte before the table",
       rom,
       RomLayout::WithHeader,
       {{static_cast<std::uint32_t>(kFirstRecord - 5), {0xEE}}},
       {"  as written: no team value changes", "  made on a headerless dump: " + Line(rom, kFirstRecord + 11, 0xEE)}},
      {"in the 84 bytes both readings share",
       rom,
       RomLayout::WithHeader,
       {{static_cast<std::uint32_t>(kFirstRecord + 40), {0xEE}}},
       {"  as written: " + Line(rom, kFirstRecord + 40, 0xEE),
        "  made on a headerless dump: " + Line(rom, kFirstRecord + 56, 0xEE)}},
      {"outside the records either way", rom, RomLayout::WithHeader, {{0x8000, {1, 2, 3, 4}}}, {}},
      // As an undo patch applied a second time: the value it writes is already there in both readings.
      {"the value each reading finds there already",
       twice,
       RomLayout::WithHeader,
       {{static_cast<std::uint32_t>(kFirstRecord + 40), {twice[kFirstRecord + 40]}}},
       {}},
      // On a dump the other reading is 16 bytes earlier; one that writes the header it lacks has none.
      {"a dump's edit",
       dump,
       RomLayout::Headerless,
       {{static_cast<std::uint32_t>(kFirstRecord - kHeader), {0xEE}}},
       {"  as written: " + Line(rom, kFirstRecord, 0xEE),
        "  made on a copy with its 16-byte iNES header: no team value changes"}},
      {"a dump's edit and a header",
       dump,
       RomLayout::Headerless,
       {{4, {0}}, {static_cast<std::uint32_t>(kFirstRecord - kHeader), {0xEE}}},
       {}},
  };
  for (const Row& row : rows) {
    const Bytes patch = Ips(row.records);
    const PlacedPatch placed = ApplyToRom(row.rom, row.layout, patch, std::nullopt);
    EXPECT_EQ(placed.patched.target, ApplyIps(row.rom, patch).target) << row.name;
    EXPECT_EQ(placed.placement, Placement::AsWritten) << row.name;
    EXPECT_EQ(placed.reason, PlacementReason::AsWritten) << row.name;
    EXPECT_EQ(PlacementText(placed, "p.ips"), "") << row.name;
    const std::string way = "--patch-layout " + std::string(PlacementName(placed.other));
    std::vector<std::string> lines = ReadingsText(placed, "p.ips", way);
    if (row.readings.empty()) {
      EXPECT_TRUE(lines.empty()) << row.name << ": " << (lines.empty() ? "" : lines[0]);
      continue;
    }
    ASSERT_FALSE(lines.empty()) << row.name;
    EXPECT_EQ(lines.front(), row.layout == RomLayout::WithHeader
                                 ? "p.ips: an IPS patch cannot tell which header it was made for; applied as written, "
                                   "and --patch-layout after-header reads it as made on a headerless dump:"
                                 : "p.ips: an IPS patch cannot tell which header it was made for; applied as written, "
                                   "and --patch-layout minus-header reads it as made on a copy with its 16-byte iNES "
                                   "header:")
        << row.name;
    lines.erase(lines.begin());
    EXPECT_EQ(lines, row.readings) << row.name;
  }
  // A reading that leaves the file too short for the records says so: a cut 9 bytes before the
  // table's end, which read after the header falls 7 bytes past it.
  const Bytes cut = {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 0x01, 0xAC, 0xE0};
  const PlacedPatch cutShort = ApplyToRom(rom, RomLayout::WithHeader, cut, std::nullopt);
  EXPECT_EQ(cutShort.patched.target.size(), 0x1ACE0u);
  ASSERT_TRUE(cutShort.apart);
  EXPECT_EQ(cutShort.apart->asWritten,
            std::vector<std::string>{"the result has 109,792 bytes, too short to hold the team records"});
  EXPECT_EQ(cutShort.apart->other, std::vector<std::string>{"no team value changes"});
}

TEST(PatchLayout, TheUsersWordPlacesAnIps) {
  const Bytes rom = HeaderedRom();
  const Bytes patch = Ips({{static_cast<std::uint32_t>(kFirstRecord + 40), {1, 2, 3, 4}}});
  Bytes after = rom;
  std::copy_n(Bytes{1, 2, 3, 4}.begin(), 4, after.begin() + static_cast<long>(kFirstRecord + 56));
  const PlacedPatch told = ApplyToRom(rom, RomLayout::WithHeader, patch, Placement::AfterHeader);
  EXPECT_EQ(told.patched.target, after);
  EXPECT_EQ(told.reason, PlacementReason::Told);
  EXPECT_EQ(PlacementText(told, "p.ips"), "p.ips was made for a headerless dump; applied after this ROM's header");
  EXPECT_TRUE(ReadingsText(told, "p.ips", "--patch-layout after-header").empty());
  // Told as written: the offsets it holds, and nothing to say.
  const PlacedPatch same = ApplyToRom(rom, RomLayout::WithHeader, patch, Placement::AsWritten);
  EXPECT_EQ(PlacementText(same, "p.ips"), "");
  EXPECT_TRUE(ReadingsText(same, "p.ips", "").empty());
  EXPECT_EQ(same.patched.target[kFirstRecord + 40], 1);
  // Into a dump, 16 bytes earlier; a patch that writes the header cannot go there.
  const PlacedPatch minus = ApplyToRom(WithoutHeader(rom), RomLayout::Headerless,
                                       Ips({{static_cast<std::uint32_t>(kFirstRecord), {9}}}), Placement::MinusHeader);
  EXPECT_EQ(minus.patched.target[kFirstRecord - kHeader], 9);
  EXPECT_EQ(PlacementText(minus, "p.ips"),
            "p.ips was made for a copy with its 16-byte iNES header; applied 16 bytes earlier in this headerless dump");
  EXPECT_EQ(Failure([&] {
              ApplyToRom(WithoutHeader(rom), RomLayout::Headerless, Ips({{4, {0}}}), Placement::MinusHeader);
            }),
            "the patch changes the 16-byte iNES header at 0x4, which this dump lacks");
  // Each placement only where the ROM's layout allows it.
  EXPECT_EQ(Failure([&] { ApplyToRom(WithoutHeader(rom), RomLayout::Headerless, patch, Placement::AfterHeader); }),
            "after-header puts a patch after a 16-byte iNES header, and this file has none");
  EXPECT_EQ(Failure([&] { ApplyToRom(rom, RomLayout::WithHeader, patch, Placement::MinusHeader); }),
            "minus-header puts a patch 16 bytes earlier in a dump without the iNES header, and this file has one");
  EXPECT_EQ(PlacementNamed("After-Header"), Placement::AfterHeader);
  EXPECT_EQ(PlacementNamed("as-written"), Placement::AsWritten);
  EXPECT_EQ(PlacementNamed("minus-header"), Placement::MinusHeader);
  EXPECT_EQ(PlacementNamed("headerless"), std::nullopt);
  // The readings a user chooses between, by name.
  EXPECT_EQ(ReadingText(Placement::AsWritten), "as written");
  EXPECT_EQ(ReadingText(Placement::AfterHeader), "made on a headerless dump");
  EXPECT_EQ(ReadingText(Placement::MinusHeader), "made on a copy with its 16-byte iNES header");
}

// A ROM read with the room a patch asks for is patched where it lies, even when the patch grows
// it, and placed after the header: a large file is not copied again. A patch that cannot use the
// room asks for none.
TEST(PatchLayout, ARomReadWithTheRoomAskedForIsPatchedWhereItLies) {
  const Bytes rom = HeaderedRom();
  const Bytes grows = Ips({{0x200, {9}}, {static_cast<std::uint32_t>(rom.size() + 4000), Bytes(100, 7)}});
  ASSERT_EQ(RoomToApply(grows), rom.size() + 4100 + kHeader);
  for (const std::optional<Placement> told : {std::optional<Placement>(), std::optional(Placement::AfterHeader)}) {
    Bytes read;
    read.reserve(RoomToApply(grows));
    read.assign(rom.begin(), rom.end());
    const std::uint8_t* const where = read.data();
    const PlacedPatch placed = ApplyToRom(std::move(read), RomLayout::WithHeader, grows, told);
    EXPECT_EQ(placed.patched.target.data(), where);
    EXPECT_EQ(placed.patched.target, ApplyToRom(rom, RomLayout::WithHeader, grows, told).patched.target);
    EXPECT_EQ(placed.patched.target.size(), rom.size() + 4100 + (told ? kHeader : 0));
  }

  // A run record counts to its end; a BPS makes a new buffer; a broken patch is refused later.
  Bytes run = {'P', 'A', 'T', 'C', 'H', 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0xAA, 'E', 'O', 'F'};
  EXPECT_EQ(RoomToApply(run), 0x10000u + 0x30 + kHeader);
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
