#include <gtest/gtest.h>

#include <string>

#include "bps.h"
#include "crc32.h"
#include "ips.h"
#include "bps_by_hand.h"
#include "named_row.h"

namespace zelvano::patch {
namespace {

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::string Failure(const std::function<void()>& step) {
  try {
    step();
    return "accepted";
  } catch (const PatchError& error) {
    return error.what();
  }
}

// --- IPS -------------------------------------------------------------------------------------

TEST(Ips, MadePatchTurnsSourceIntoTarget) {
  Bytes source(70000, 0x11);
  Bytes target = source;
  target[0] = 1;
  for (std::size_t i = 100; i < 100 + 66000; ++i) target[i] = static_cast<std::uint8_t>(0x80 | (i & 0x7F));  // longer than a record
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
  const Bytes patch = Concat({B("PATCH"), {0, 0, 2, 0, 2, 'h', 'i'}, {0, 0, 8, 0, 0, 0, 4, 0xAA}, B("EOF"), {0, 0, 10}});
  const Bytes source(16, '.');
  EXPECT_EQ(ApplyIps(source, patch).target, B("..hi....\xAA\xAA"));
}

TEST(Ips, RecordPastTheEndExtendsTheOutput) {
  const Bytes patch = Concat({B("PATCH"), {0, 0, 6, 0, 1, 'x'}, B("EOF")});
  EXPECT_EQ(ApplyIps(B("abc"), patch).target, Concat({B("abc"), {0, 0, 0}, B("x")}));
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

TEST_P(DamagedIps, IsRefused) { EXPECT_EQ(Failure([] { ApplyIps(B("abc"), GetParam().patch); }), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Patches, DamagedIps,
    ::testing::Values(DamagedPatch{"WrongSignature", B("PETCHEOF"), "not an IPS patch"},
                      DamagedPatch{"NoEof", B("PATCH"), "the IPS patch is cut short (no EOF)"},
                      DamagedPatch{"CutInsideARecord", Concat({B("PATCH"), {0, 0, 2, 0, 5, 'h', 'i'}}),
                                   "the IPS patch is cut short"},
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

TEST(Crc32, OurTableAgreesWithZlib) {
  Bytes bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 100000; ++i) {
    state = state * 1103515245 + 12345;
    bytes.push_back(static_cast<std::uint8_t>(state >> 16));
  }
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}, bytes.size()}) {
    const ByteView part(bytes.data(), size);
    const auto zlib = static_cast<std::uint32_t>(::crc32(0, part.data(), static_cast<uInt>(part.size())));
    EXPECT_EQ(Crc32ByTable(part), zlib) << size;
    EXPECT_EQ(Crc32(part), zlib) << size;
  }
  EXPECT_EQ(Crc32ByTable(B("123456789")), 0xCBF43926u);  // the standard check value
}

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
       "the patch was made for another file: CRC-32 " + [&] {
         char text[9];
         std::snprintf(text, sizeof text, "%08X", Crc32(source));
         return std::string(text);
       }() + " expected, this file has " + [] {
         char text[9];
         std::snprintf(text, sizeof text, "%08X", Crc32(B("ABCDEFGI")));
         return std::string(text);
       }()},
      {"OtherFileOfAnotherSize", B("ABC"), good, "the patch was made for another file: 8 bytes expected, this file has 3"},
      {"SourceCopyBeforeTheStart", source, Bps(source, B("AB"), Concat({Action(2, 2), Offset(-1)})),
       "the BPS patch is malformed: a source copy before the start"},
      {"TargetCopyOfNothingYet", source, Bps(source, B("AB"), Concat({Action(3, 2), Offset(0)})),
       "the BPS patch is malformed: a target copy from bytes not yet written"},
      {"WritesPastTheTarget", source, Bps(source, B("AB"), Action(0, 3)),
       "the BPS patch is malformed: an action writes past the target's size"},
      {"BuildsTooLittle", source, Bps(source, B("ABC"), Action(0, 2)),
       "the BPS patch is malformed: it builds 2 bytes of a 3-byte target"},
      {"WrongTargetChecksum", source, wrongTargetCrc, [&] {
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

}  // namespace
}  // namespace zelvano::patch
