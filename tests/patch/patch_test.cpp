#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>

#include "support/child_process.h"
#include "support/common_patcher.h"
#include "support/temp_folder.h"
#endif

#include "patch/bps.h"
#include "core/crc32.h"
#include "core/hex.h"
#include "patch/ips.h"
#include "patch/patch_kind.h"
#include "support/bps_by_hand.h"
#include "support/named_row.h"
#include "support/patch_failure.h"

namespace zelvano::patch {
namespace {

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// --- IPS -------------------------------------------------------------------------------------

TEST(Ips, MadePatchTurnsSourceIntoTarget) {
  Bytes source(70000, 0x11);
  Bytes target = source;
  target[0] = 1;
  for (std::size_t i = 100; i < 100 + 66000; ++i)
    target[i] = static_cast<std::uint8_t>(0x80 | (i & 0x7F));  // longer than a record
  target.back() = 9;
  const Bytes patch = MakeIps(source, target);
  EXPECT_EQ(ApplyIps(source, patch).target, target);
  EXPECT_EQ(patch.size(), 5 + (5 + 1) + (5 + 65535) + (5 + 465) + (5 + 1) + 3u);  // four records
  EXPECT_EQ(MakeIps(source, source), B("PATCHEOF"));
}

TEST(Ips, MadePatchesGrowAndCutTheFile) {
  const Bytes source = B("abcdef");
  for (const Bytes& target : {B("abcdefgh"), B("abXd"), B("")}) {
    const Bytes patch = MakeIps(source, target);
    EXPECT_EQ(ApplyIps(source, patch).target, target) << std::string(target.begin(), target.end());
  }
}

TEST(Ips, HandMadeRunRecordAndTruncation) {
  // A plain record at 2, a run of four 0xAA at 8, then a cut to 10 bytes.
  const Bytes patch =
      Concat({B("PATCH"), {0, 0, 2, 0, 2, 'h', 'i'}, {0, 0, 8, 0, 0, 0, 4, 0xAA}, B("EOF"), {0, 0, 10}});
  const Bytes source(16, '.');
  EXPECT_EQ(ApplyIps(source, patch).target, B("..hi....\xAA\xAA"));
}

// Patches made for small edits, byte for byte: nearby differences share a record, and a run of
// one byte becomes a run record only where that is shorter.
TEST(Ips, MadePatchesAreAsShortAsTheRecordsAllow) {
  const Bytes source(40, '.');
  const auto with = [&](std::initializer_list<std::pair<std::size_t, std::string_view>> edits) {
    Bytes target = source;
    for (const auto& [at, text] : edits) std::copy(text.begin(), text.end(), target.begin() + static_cast<long>(at));
    return target;
  };
  struct Row {
    const char* name;
    Bytes target;
    Bytes patch;
  };
  const Row rows[] = {
      {"GapOfFourInOneRecord", with({{2, "a"}, {7, "b"}}),
       Concat({B("PATCH"), {0, 0, 2, 0, 6}, B("a....b"), B("EOF")})},
      {"GapOfSixInTwo", with({{2, "a"}, {9, "b"}}),
       Concat({B("PATCH"), {0, 0, 2, 0, 1, 'a'}, {0, 0, 9, 0, 1, 'b'}, B("EOF")})},
      {"RunOfFourAlone", with({{3, "xxxx"}}), Concat({B("PATCH"), {0, 0, 3, 0, 0, 0, 4, 'x'}, B("EOF")})},
      {"RunOfThreeStaysPlain", with({{3, "xxx"}}), Concat({B("PATCH"), {0, 0, 3, 0, 3}, B("xxx"), B("EOF")})},
      {"RunOfNineAfterBytes", with({{1, "ab"}, {3, "yyyyyyyyy"}}),
       Concat({B("PATCH"), {0, 0, 1, 0, 2, 'a', 'b'}, {0, 0, 3, 0, 0, 0, 9, 'y'}, B("EOF")})},
      {"RunOfEightAfterBytesStaysPlain", with({{1, "ab"}, {3, "yyyyyyyy"}}),
       Concat({B("PATCH"), {0, 0, 1, 0, 10}, B("abyyyyyyyy"), B("EOF")})},
      {"RunOfFourteenBetweenBytes", with({{1, "a"}, {2, "zzzzzzzzzzzzzz"}, {16, "b"}}),
       Concat({B("PATCH"), {0, 0, 1, 0, 1, 'a'}, {0, 0, 2, 0, 0, 0, 14, 'z'}, {0, 0, 16, 0, 1, 'b'}, B("EOF")})},
      {"RunOfThirteenBetweenBytesStaysPlain", with({{1, "a"}, {2, "zzzzzzzzzzzzz"}, {15, "b"}}),
       Concat({B("PATCH"), {0, 0, 1, 0, 15}, B("azzzzzzzzzzzzzb"), B("EOF")})},
      {"CutAfterEof", Bytes(source.begin(), source.begin() + 30), Concat({B("PATCH"), B("EOF"), {0, 0, 30}})},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MakeIps(source, row.target), row.patch) << row.name;
    EXPECT_EQ(ApplyIps(source, row.patch).target, row.target) << row.name;
  }
  // Two bytes apart in a run the target makes: one run record over the unchanged ones between.
  Bytes qs(40, 'q');
  Bytes dotted = qs;
  dotted[2] = dotted[20] = '.';
  EXPECT_EQ(MakeIps(dotted, qs), Concat({B("PATCH"), {0, 0, 2, 0, 0, 0, 19, 'q'}, B("EOF")}));
}

TEST(Ips, RunRecordsNeverStartAtTheOffsetThatReadsEof) {
  constexpr std::size_t kEof = 0x454F46;
  Bytes source(kEof + 40, 0);
  // A run that may start a byte earlier, and one whose earlier byte differs.
  for (const std::uint8_t before : {std::uint8_t{9}, std::uint8_t{0}}) {
    Bytes target = source;
    target[kEof - 1] = before;
    std::fill(target.begin() + kEof, target.begin() + kEof + 20, 9);
    const Bytes patch = MakeIps(source, target);
    const Bytes expected =
        before == 9
            ? Concat({B("PATCH"), {0x45, 0x4F, 0x45, 0, 0, 0, 21, 9}, B("EOF")})
            : Concat({B("PATCH"), {0x45, 0x4F, 0x45, 0, 2, 0, 9}, {0x45, 0x4F, 0x47, 0, 0, 0, 19, 9}, B("EOF")});
    EXPECT_EQ(patch, expected) << int(before);
    EXPECT_EQ(ApplyIps(source, patch).target, target);
  }
}

// Run records may overlap: applied as read, 8,192 runs of 64 KiB over the same bytes need no more
// than the result, where expanding each first would take 512 MiB.
#ifndef _WIN32
TEST(Ips, OverlappingRunsAreAppliedInBoundedMemory) {
  Bytes patch = B("PATCH");
  for (int i = 0; i < 8192; ++i) patch.insert(patch.end(), {0, 0, 0, 0, 0, 0xFF, 0xFF, static_cast<std::uint8_t>(i)});
  patch.insert(patch.end(), {'E', 'O', 'F'});
  const std::optional<std::string> result = zelvano::testing::RunInChild(
      [&] {
        const rlimit limit{256u << 20, 256u << 20};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
        const Bytes target = ApplyIps(B("abc"), patch).target;
        return target == Bytes(0xFFFF, 0xFF) ? std::string("right") : std::string("wrong");
      },
      false);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "right");
}
#endif

TEST(Ips, ACutShortensButNeverGrowsAndRecordsPastItAreDropped) {
  // A record past the cut, and one across it; then the cut to 6 bytes.
  const Bytes patch =
      Concat({B("PATCH"), {0, 0, 20, 0, 1, 'z'}, {0, 0, 4, 0, 4, 'w', 'x', 'y', 'z'}, B("EOF"), {0, 0, 6}});
  const Patched cut = ApplyIps(B("abcdefgh"), patch);
  EXPECT_EQ(cut.target, B("abcdwx"));
  EXPECT_EQ(cut.cutTo, 6u);
  // A cut past the end leaves the file as the records made it.
  const Bytes longCut = Concat({B("PATCH"), {0, 0, 1, 0, 1, 'B'}, B("EOF"), {0, 1, 0}});
  EXPECT_EQ(ApplyIps(B("abc"), longCut).target, B("aBc"));
}

TEST(Ips, RecordPastTheEndExtendsTheOutput) {
  const Bytes patch = Concat({B("PATCH"), {0, 0, 6, 0, 1, 'x'}, B("EOF")});
  EXPECT_EQ(ApplyIps(B("abc"), patch).target, Concat({B("abc"), {0, 0, 0}, B("x")}));
}

// Moved by a shift, every record and the cut land that far from where they say; a window of the
// result is the same bytes as the whole result holds there, and its size the result's.
TEST(Ips, MovedRecordsAndAWindowOfTheResult) {
  // A run over the first bytes, a record across the end that grows the file, and a cut.
  const Bytes patch = Concat({B("PATCH"), {0, 0, 0, 0, 0, 0, 3, 'r'}, {0, 0, 7, 0, 3, 'x', 'y', 'z'}, B("EOF")});
  const Bytes cut = Concat({B("PATCH"), {0, 0, 2, 0, 1, 'q'}, B("EOF"), {0, 0, 5}});
  const Bytes source = B("abcdefgh");
  EXPECT_EQ(ApplyIps(source, patch, 2).target, Concat({B("abrrrfgh"), {0}, B("xyz")}));
  EXPECT_EQ(ApplyIps(source, cut, 2).target, B("abcdqfg"));
  for (const Bytes& each : {patch, cut})
    for (const std::int64_t shift : {0, 2, 16})
      for (const auto& [first, end] : {std::pair<std::uint64_t, std::uint64_t>{0, 4}, {3, 9}, {6, 30}, {12, 20}}) {
        const Bytes whole = ApplyIps(source, each, shift).target;
        const IpsWindow window = ApplyIpsWindow(source, each, shift, first, end);
        EXPECT_EQ(window.size, whole.size()) << shift << " " << first;
        const Bytes expected(whole.begin() + static_cast<long>(std::min<std::uint64_t>(first, whole.size())),
                             whole.begin() + static_cast<long>(std::min<std::uint64_t>(end, whole.size())));
        EXPECT_EQ(window.bytes, expected) << shift << " " << first;
      }
  // Moved earlier, a record may not fall before the file.
  EXPECT_EQ(Failure([&] { ApplyIps(source, patch, -2); }),
            "the patch writes at 0x0, which moved 2 bytes earlier lies before the file's start");
}

TEST(Ips, NoRecordStartsAtTheOffsetThatReadsEof) {
  constexpr std::size_t kEof = 0x454F46;
  Bytes source(kEof + 8, 0);
  Bytes target = source;
  target[kEof] = 7;
  target[kEof + 1] = 8;
  const Bytes patch = MakeIps(source, target);
  // The record starts one byte earlier and carries that byte's (unchanged) target value.
  EXPECT_EQ(patch, Concat({B("PATCH"), {0x45, 0x4F, 0x45, 0, 3, 0, 7, 8}, B("EOF")}));
  EXPECT_EQ(ApplyIps(source, patch).target, target);
}

TEST(Ips, DifferencesPastSixteenMebibytesCannotBeExpressed) {
  Bytes source(kIpsReach + 4, 0);
  Bytes target = source;
  target[kIpsReach - 1] = 1;
  EXPECT_EQ(Failure([&] { MakeIps(source, target); }), "accepted");
  target[kIpsReach + 2] = 1;
  EXPECT_EQ(Failure([&] { MakeIps(source, target); }),
            "a difference at 0x1000002 lies beyond IPS's 16 MiB reach; BPS has no such limit");
}

struct DamagedPatch {
  const char* name;
  Bytes patch;
  std::string message;
};
using zelvano::testing::PrintTo;

class DamagedIps : public ::testing::TestWithParam<DamagedPatch> {};

TEST_P(DamagedIps, IsRefused) {
  EXPECT_EQ(Failure([] { ApplyIps(B("abc"), GetParam().patch); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, DamagedIps,
    ::testing::Values(
        DamagedPatch{"WrongSignature", B("PETCHEOF"), "not an IPS patch"},
        DamagedPatch{"NoEof", B("PATCH"), "the IPS patch is cut short: it has no EOF"},
        DamagedPatch{"CutInsideARecord", Concat({B("PATCH"), {0, 0, 2, 0, 5, 'h', 'i'}}), "the IPS patch is cut short"},
        DamagedPatch{"CutInsideARun", Concat({B("PATCH"), {0, 0, 2, 0, 0, 0}}), "the IPS patch is cut short"},
        DamagedPatch{"EmptyRun", Concat({B("PATCH"), {0, 0, 2, 0, 0, 0, 0, 1}, B("EOF")}),
                     "the IPS patch has an empty run at 0x2"},
        DamagedPatch{"StrayBytesAfterEof", Concat({B("PATCH"), B("EOF"), {1, 2}}),
                     "the IPS patch has 2 stray bytes after EOF"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- BPS -------------------------------------------------------------------------------------

using testing::Action;
using testing::Bps;
using testing::Offset;

TEST(Bps, MadePatchTurnsSourceIntoTarget) {
  Bytes source(5000);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7);
  Bytes target = source;
  target[0] ^= 1;
  target[2000] ^= 1;
  target[4999] ^= 1;
  EXPECT_EQ(ApplyBps(source, MakeBps(source, target)), target);
  const Bytes longer = Concat({target, B("tail")});
  EXPECT_EQ(ApplyBps(source, MakeBps(source, longer)), longer);
}

TEST(Bps, HandMadeSourceCopyAndTargetCopy) {
  const Bytes source = B("ABCDEFGH");
  const Bytes target = B("FGHxyxyxyAB");
  const Bytes actions = Concat({Action(2, 3), Offset(5),     // SourceCopy "FGH" from 5
                                Action(1, 2), B("xy"),       // TargetRead "xy"
                                Action(3, 4), Offset(3),     // TargetCopy 4 from 3, overlapping: "xyxy"
                                Action(2, 2), Offset(-8)});  // SourceCopy back to 0: "AB"
  EXPECT_EQ(ApplyBps(source, Bps(source, target, actions)), target);
}

TEST(Bps, SourceReadTakesTheBytesAtTheOutputPosition) {
  const Bytes source = B("abcdef");
  const Bytes target = B("abXdef");
  EXPECT_EQ(ApplyBps(source, Bps(source, target, Concat({Action(0, 2), Action(1, 1), B("X"), Action(0, 3)}))), target);
}

TEST(Bps, RefusesDamagedOrForeignPatches) {
  const Bytes source = B("ABCDEFGH");
  const Bytes target = B("ABCDxFGH");
  const Bytes good = MakeBps(source, target);
  Bytes flipped = good;
  flipped[8] ^= 1;
  Bytes wrongTargetCrc = Bps(source, B("ABCDyFGH"), Concat({Action(0, 4), Action(1, 1), B("x"), Action(0, 3)}));

  struct Row {
    const char* name;
    Bytes source, patch;
    std::string message;
  };
  const Row rows[] = {
      {"WrongSignature", source, Concat({B("BPS2"), Bytes(good.begin() + 4, good.end())}), "not a BPS patch"},
      {"CutShort", source, Bytes(good.begin(), good.end() - 1), "the patch is damaged"},
      {"ByteFlipped", source, flipped, "the patch is damaged"},
      {"OtherFileOfTheSameSize", B("ABCDEFGI"), good,
       "the patch was made for another file: CRC-32 " +
           [&] {
             char text[9];
             std::snprintf(text, sizeof text, "%08X", Crc32(source));
             return std::string(text);
           }() +
           " expected, this file has " +
           [] {
             char text[9];
             std::snprintf(text, sizeof text, "%08X", Crc32(B("ABCDEFGI")));
             return std::string(text);
           }()},
      // Refused by the checksum, whose file's size is said beside it.
      {"OtherFileOfAnotherSize", B("ABC"), good,
       "the patch was made for another file: CRC-32 " + CrcText(Crc32(source)) +
           " of 8 bytes expected, this file has " + CrcText(Crc32(B("ABC"))) + " of 3 bytes"},
      {"SourceCopyBeforeTheStart", source, Bps(source, B("AB"), Concat({Action(2, 2), Offset(-1)})),
       "the BPS patch is malformed: a source copy before the start"},
      {"TargetCopyOfNothingYet", source, Bps(source, B("AB"), Concat({Action(3, 2), Offset(0)})),
       "the BPS patch is malformed: a target copy from bytes not yet written"},
      {"WritesPastTheTarget", source, Bps(source, B("AB"), Action(0, 3)),
       "the BPS patch is malformed: an action writes past the target's size"},
      {"BuildsTooLittle", source, Bps(source, B("ABC"), Action(0, 2)),
       "the BPS patch is malformed: it builds 2 bytes of a 3-byte target"},
      {"WrongTargetChecksum", source, wrongTargetCrc,
       [&] {
         char text[80];
         std::snprintf(text, sizeof text, "the patch gave a wrong result: CRC-32 %08X expected, got %08X",
                       Crc32(B("ABCDyFGH")), Crc32(target));
         return std::string(text);
       }()},
  };
  for (const Row& row : rows) EXPECT_EQ(Failure([&] { ApplyBps(row.source, row.patch); }), row.message) << row.name;
}

TEST(Bps, NumbersBeyondSixtyFourBitsAreRefused) {
  const Bytes source = B("A");
  Bytes actions(12, 0x7F);  // a number that never ends within 64 bits
  actions.push_back(0x80);
  EXPECT_EQ(Failure([&] { ApplyBps(source, Bps(source, B("A"), actions)); }),
            "the BPS patch is malformed: a number is too large");
}

// A shifted ROM is copied from the source, and a fill new to it is copied from the target as it
// is made: a few bytes of patch, where storing the bytes would take thousands.
TEST(Bps, MadePatchesCopyWhatIsAlreadyThere) {
  std::mt19937 random(7);
  Bytes source(8192);
  for (auto& byte : source) byte = static_cast<std::uint8_t>(random());
  struct Row {
    const char* name;
    Bytes target;
    std::size_t atMost;
  };
  const Row rows[] = {
      {"OneByteInserted",
       Concat({Bytes(source.begin(), source.begin() + 3000), B("!"), Bytes(source.begin() + 3000, source.end())}), 40},
      {"TenBytesDeleted",
       Concat({Bytes(source.begin(), source.begin() + 5000), Bytes(source.begin() + 5010, source.end())}), 40},
      {"HalvesSwapped",
       Concat({Bytes(source.begin() + 4096, source.end()), Bytes(source.begin(), source.begin() + 4096)}), 40},
      {"NewFillInTheMiddle",
       Concat({Bytes(source.begin(), source.begin() + 2000), Bytes(3000, 0x77),
               Bytes(source.begin() + 5000, source.end())}),
       40},
      {"Unchanged", source, 30},
  };
  for (const Row& row : rows) {
    const Bytes patch = MakeBps(source, row.target);
    EXPECT_EQ(ApplyBps(source, patch), row.target) << row.name;
    EXPECT_LE(patch.size(), row.atMost) << row.name;
  }
}

// The maker's position tables hold three-byte entries up to 16 MiB and four-byte ones above: on
// either side of that size, the end of a file moved to its start is found where it lies, near the
// end, and taken as one copy, though its first kilobyte occurs once more after it (so it is
// reached along the table's chain of earlier positions, not as the latest).
TEST(Bps, LargeFilesOnEitherSideOfSixteenMebibytesAreCopiedFromFar) {
  std::mt19937 random(11);
  for (const std::size_t size : {std::size_t{16} << 20, (std::size_t{16} << 20) + 4096}) {
    Bytes source(size);
    for (auto& byte : source) byte = static_cast<std::uint8_t>(random());
    const auto moved = source.end() - 5000;
    std::copy(moved, moved + 1000, source.end() - 1500);
    const Bytes target = Concat({Bytes(moved, source.end()), Bytes(source.begin(), moved)});
    const Bytes patch = MakeBps(source, target);
    EXPECT_EQ(ApplyBps(source, patch), target) << size;
    // Two source copies: 13 bytes of header, two actions of some 8 bytes each and the footer's 12;
    // taking the later occurrence of the first kilobyte would cost a third action.
    EXPECT_LE(patch.size(), 43u) << size;
  }
}

TEST(Bps, MadePatchesGoOnInTheSourceAfterAnInsertionOrADeletion) {
  // A fill follows the edit: its four-byte strings occur thousands of times, so only going on
  // where the source stretch stopped finds the copy of everything after it.
  std::mt19937 random(11);
  const auto noise = [&](std::size_t size) {
    Bytes bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
  };
  const Bytes head = noise(4096), tail = noise(4096), inserted = noise(1000);
  const Bytes source = Concat({head, Bytes(8192, 0), tail});
  struct Row {
    const char* name;
    Bytes target;
    std::size_t atMost;
  };
  const Row rows[] = {
      {"InsertedBeforeAFill", Concat({head, inserted, Bytes(8192, 0), tail}), 1000 + 32},
      {"DeletedBeforeAFill", Concat({Bytes(head.begin(), head.end() - 3), Bytes(8192, 0), tail}), 32},
  };
  for (const Row& row : rows) {
    const Bytes patch = MakeBps(source, row.target);
    EXPECT_EQ(ApplyBps(source, patch), row.target) << row.name;
    EXPECT_LE(patch.size(), row.atMost) << row.name;
  }
}

TEST(Bps, ADeclaredTargetOverOneGibibyteIsRefusedBeforeAllocating) {
  const Bytes source = B("A");
  zelvano::testing::PatchBytes patch = B("BPS1");
  zelvano::testing::Number(patch, 1);
  zelvano::testing::Number(patch, kMaxTarget + 1);
  zelvano::testing::Number(patch, 0);
  const Bytes action = Action(0, 1);
  patch.insert(patch.end(), action.begin(), action.end());
  zelvano::testing::Crc(patch, source);
  zelvano::testing::Crc(patch, source);
  zelvano::testing::Crc(patch, patch);
  EXPECT_EQ(Failure([&] { ApplyBps(source, patch); }),
            "the patch declares a target of 1073741825 bytes, more than 1 GiB");
}

// --- Either kind -------------------------------------------------------------------------------

TEST(PatchKind, NamesAndSignatures) {
  EXPECT_EQ(KindNamed("IPS"), PatchKind::Ips);
  EXPECT_EQ(KindNamed("bps"), PatchKind::Bps);
  EXPECT_EQ(KindNamed("ups"), std::nullopt);
  EXPECT_EQ(KindOfFileName("dir.bps/Change.IPS"), PatchKind::Ips);
  EXPECT_EQ(KindOfFileName("change.bps"), PatchKind::Bps);
  EXPECT_EQ(KindOfFileName("ips"), std::nullopt);
  EXPECT_EQ(KindOfFileName("change.ips.bak"), std::nullopt);
  for (const PatchKind kind : {PatchKind::Ips, PatchKind::Bps}) EXPECT_EQ(KindNamed(KindName(kind)), kind);
  EXPECT_EQ(KindOfPatch(B("PATCHEOF")), PatchKind::Ips);
  EXPECT_EQ(KindOfPatch(B("BPS1")), PatchKind::Bps);
  EXPECT_EQ(KindOfPatch(B("PATC")), std::nullopt);
  EXPECT_EQ(Failure([] { ApplyPatch(B("abc"), B("UPS1....")); }), "not an IPS or BPS patch");
  EXPECT_EQ(Hex(0x1AC85), "0x1AC85");
}

// Random ROM pairs of every kind of edit, made into both kinds and applied back.
Bytes RandomTarget(const Bytes& source, std::mt19937& random) {
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Bytes target = source;
  for (int edit = 0, edits = 1 + static_cast<int>(below(12)); edit < edits; ++edit) {
    const std::size_t at = below(target.size() + 1);
    const std::size_t length = 1 + below(below(2) ? 8 : 300);
    switch (below(5)) {
      case 0:  // overwrite with new bytes
        for (std::size_t i = at; i < std::min(target.size(), at + length); ++i)
          target[i] = static_cast<std::uint8_t>(random());
        break;
      case 1:  // overwrite with a fill
        std::fill(target.begin() + static_cast<long>(at),
                  target.begin() + static_cast<long>(std::min(target.size(), at + length)),
                  static_cast<std::uint8_t>(random()));
        break;
      case 2:  // insert
        target.insert(target.begin() + static_cast<long>(at), length, static_cast<std::uint8_t>(random()));
        break;
      case 3:  // delete
        target.erase(target.begin() + static_cast<long>(at),
                     target.begin() + static_cast<long>(std::min(target.size(), at + length)));
        break;
      default:  // scattered single bytes
        for (std::size_t i = 0; i < length && !target.empty(); ++i) target[below(target.size())] ^= 0x5A;
    }
  }
  return target;
}

TEST(PatchKind, RandomPairsRoundTripInBothKinds) {
  std::mt19937 random(19);
  for (int pair = 0; pair < 300; ++pair) {
    Bytes source(pair % 10 == 0 ? pair / 10 : 1 + random() % 5000);
    for (std::size_t i = 0; i < source.size(); ++i)
      source[i] = static_cast<std::uint8_t>(random() % 4 ? random() : i % 3);
    const Bytes target = source.empty() ? B("new") : RandomTarget(source, random);
    for (const PatchKind kind : {PatchKind::Ips, PatchKind::Bps}) {
      const Bytes patch = MakePatch(kind, source, target);
      ASSERT_EQ(ApplyPatch(source, patch).target, target) << pair << " " << KindName(kind);
    }
  }
}

// The common patcher applies what we make, and makes no smaller IPS of the same pair (ours is the
// cheapest the records allow; a BPS is found greedily by both, and the patch benchmark compares
// their sizes): built from the project's shared peers folder beside the checkout when it is there.
#ifndef _WIN32
TEST(PatchKind, TheCommonPatcherAppliesOurPatchesAndMakesNoSmallerIps) {
  const std::filesystem::path script = zelvano::testing::CommonPatcherScript(ZELVANO_PEERS_DIR);
  if (!std::filesystem::exists(script)) GTEST_SKIP() << "no " << script.string() << ": nothing to compare with";
  const zelvano::testing::TempFolder folder;
  const std::string flips = zelvano::testing::BuildCommonPatcher(ZELVANO_PEERS_DIR, ZELVANO_PEER_BUILD "/flips");
  ASSERT_TRUE(std::filesystem::exists(flips)) << flips;
  const auto write = [](const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  std::mt19937 random(2);
  for (int pair = 0; pair < 42; ++pair) {
    Bytes source(1000 + random() % 20000);
    for (auto& byte : source) byte = static_cast<std::uint8_t>(random() % 3 ? random() : 0xFF);
    Bytes target = RandomTarget(source, random);
    // An expanded file and a cut one, each surely among the pairs: IPS says a cut with the length
    // after its EOF, which the common patcher must read.
    if (pair == 40) target = Concat({source, Bytes(5000, 0x3C)});
    if (pair == 41) target = Bytes(source.begin(), source.begin() + static_cast<long>(source.size() / 3));
    write(folder / "source.bin", source);
    write(folder / "target.bin", target);
    for (const PatchKind kind : {PatchKind::Ips, PatchKind::Bps}) {
      const std::string name(KindName(kind));
      const std::filesystem::path patch = folder / ("ours." + name);
      const Bytes ours = MakePatch(kind, source, target);
      write(patch, ours);
      std::filesystem::remove(folder / "out.bin");
      const std::string command = flips + " --apply --exact " + patch.string() + " " + (folder / "source.bin") + " " +
                                  (folder / "out.bin") + " >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << pair << " " << name;
      std::ifstream in(folder / "out.bin", std::ios::binary);
      EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), target)
          << pair << " " << name;
      if (kind != PatchKind::Ips) continue;
      const std::filesystem::path theirs = folder / "theirs.ips";
      const std::string create = flips + " --create --exact --ips " + (folder / "source.bin") + " " +
                                 (folder / "target.bin") + " " + theirs.string() + " >/dev/null 2>&1";
      ASSERT_EQ(std::system(create.c_str()), 0) << pair;
      EXPECT_LE(ours.size(), std::filesystem::file_size(theirs)) << pair;
    }
  }
}
#endif

}  // namespace
}  // namespace zelvano::patch
