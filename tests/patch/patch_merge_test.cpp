// Merging edits of one base: what is taken, and how each disagreement is named.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "patch/patch_merge.h"

namespace zelvano::patch {
namespace {

// Third team of 20 bytes each, second member of 4 bytes, byte 1 of that record: 0x1AC85 + 45 =
// 0x1ACB2 when the ROM has its header.
constexpr std::size_t kReihou2Speed = 0x1AC85 + 2 * 20 + 4 + 1;

// Long enough to hold the byte above; the uniform 0x10 (16) differs from the 60 and 61 the tests
// write.
Bytes Base() { return Bytes(0x1AD00, 0x10); }

TEST(PatchMerge, TheFileSizeIsSetByTheInputsThatChangeIt) {
  const Bytes base = Base();
  Bytes grown = base;
  grown.resize(base.size() + 100, 0x77);
  Bytes edited = base;
  edited[kReihou2Speed] = 60;
  // The inputs are whole edited files, not patches. edit.ips keeps the base's 109,824 bytes, so it
  // casts no vote on the size.
  const MergeResult one = Merge(base, RomLayout::WithHeader, {{"grow.bps", grown}, {"edit.ips", edited}}, false);
  EXPECT_TRUE(one.conflicts.empty());
  Bytes expected = grown;
  expected[kReihou2Speed] = 60;
  EXPECT_EQ(one.merged, expected);

  Bytes other = base;
  // The same 0x77 filler makes the added bytes agree wherever both files have them, leaving the
  // size as the one conflict.
  other.resize(base.size() + 50, 0x77);
  const MergeResult two = Merge(base, RomLayout::WithHeader, {{"grow.bps", grown}, {"other.bps", other}}, false);
  EXPECT_EQ(two.conflicts, std::vector<std::string>{"the file's size: 109,924 bytes in grow.bps, 109,874 bytes in "
                                                    "other.bps"});
  // With the last argument false, a conflict leaves no merged bytes.
  EXPECT_TRUE(two.merged.empty());
  const MergeResult last = Merge(base, RomLayout::WithHeader, {{"grow.bps", grown}, {"other.bps", other}}, true);
  EXPECT_EQ(last.conflicts.front(),
            "the file's size: 109,924 bytes in grow.bps, 109,874 bytes in other.bps; other.bps's taken");
  // The later input's size wins, dropping grow.bps's last 50 bytes.
  EXPECT_EQ(last.merged, other);
}

TEST(PatchMerge, EveryInputThatSetsAValueIsNamed) {
  const Bytes base = Base();
  std::vector<MergeInput> inputs;
  // The third value repeats the first, so the message must list inputs, not distinct values.
  for (const int value : {60, 61, 60}) {
    Bytes edit = base;
    edit[kReihou2Speed] = static_cast<std::uint8_t>(value);
    inputs.push_back({std::to_string(inputs.size() + 1) + ".ips", edit});
  }
  // Last in order but equal to the base, so it neither appears in the conflict nor overrides the
  // 60.
  inputs.push_back({"untouched.nes", base});
  const MergeResult merged = Merge(base, RomLayout::WithHeader, inputs, true);
  EXPECT_EQ(merged.conflicts,
            std::vector<std::string>{"Reihou member 2 SPEED: 60 in 1.ips, 61 in 2.ips, 60 in 3.ips; 60 taken"});
  EXPECT_EQ(merged.merged[kReihou2Speed], 60);
  // In a headerless dump the same byte is four members later.
  EXPECT_EQ(Merge(base, RomLayout::Headerless, inputs, false).conflicts.front().substr(0, 22),
            "Rengou member 1 SPEED:");
}

// The merge swept by runs gives what the rule says byte by byte, for inputs of the base's size:
// each byte the one input (or the later of those) that changes it holds, and a conflict wherever
// two change a byte differently; changes that overlap, abut, agree and cross the team records
// among them.
TEST(PatchMerge, RunsOfChangesMergeAsEachByteWould) {
  std::mt19937 random(31);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 200; ++round) {
    Bytes base(0x1AD00);
    for (auto& byte : base) byte = static_cast<std::uint8_t>(random());
    std::vector<MergeInput> inputs;
    const std::size_t count = 1 + below(4);
    for (std::size_t i = 0; i < count; ++i) {
      Bytes edit = base;
      for (int run = 0, runs = static_cast<int>(below(12)); run < runs; ++run) {
        // Near the records half the time, where runs of different inputs meet.
        const std::size_t at = below(2) ? 0x1AC60 + below(160) : below(base.size() - 64);
        const std::size_t length = 1 + below(40);
        const bool alike = below(3) == 0;  // the value every input writes there
        for (std::size_t k = at; k < std::min(at + length, base.size()); ++k)
          edit[k] = alike ? static_cast<std::uint8_t>(base[k] ^ 0x5A) : static_cast<std::uint8_t>(random());
      }
      inputs.push_back({std::to_string(i) + ".ips", edit});
    }
    Bytes expected = base;
    bool disagree = false;
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::optional<std::uint8_t> taken;
      for (const MergeInput& input : inputs) {
        if (input.result[at] == base[at]) continue;
        disagree = disagree || (taken && *taken != input.result[at]);
        taken = input.result[at];
      }
      if (taken) expected[at] = *taken;
    }
    EXPECT_EQ(Merge(base, RomLayout::WithHeader, inputs, true).merged, expected) << round;
    const MergeResult strict = Merge(base, RomLayout::WithHeader, inputs, false);
    EXPECT_EQ(strict.conflicts.empty(), !disagree) << round;
    EXPECT_EQ(strict.merged.empty(), disagree) << round;
  }
}

// A shorter input cuts the file: a change past its end is a conflict, with the later input's
// taken when preferred; a change within it merges; a longer input's bytes are its own.
TEST(PatchMerge, AChangePastAShorterInputsEndConflictsWithIt) {
  const Bytes base(0x20000, 0x10);
  const Bytes cut(base.begin(), base.begin() + 0x1B000);
  Bytes pastCut = base, withinCut = base;
  pastCut[0x1F000] = 1;
  pastCut[0x1F003] = 2;
  withinCut[kReihou2Speed] = 60;
  const std::string line = "0x1F000-0x1F003, past the end of cut.ips (110,592 bytes): changed by far.ips";
  EXPECT_EQ(Merge(base, RomLayout::WithHeader, {{"cut.ips", cut}, {"far.ips", pastCut}}, false).conflicts,
            std::vector<std::string>{line});
  const MergeResult farLast = Merge(base, RomLayout::WithHeader, {{"cut.ips", cut}, {"far.ips", pastCut}}, true);
  EXPECT_EQ(farLast.conflicts, std::vector<std::string>{line + "; far.ips's taken"});
  EXPECT_EQ(farLast.merged, pastCut);
  const MergeResult cutLast = Merge(base, RomLayout::WithHeader, {{"far.ips", pastCut}, {"cut.ips", cut}}, true);
  EXPECT_EQ(cutLast.merged, cut);

  Bytes expected = cut;
  expected[kReihou2Speed] = 60;
  const MergeResult within = Merge(base, RomLayout::WithHeader, {{"near.bps", withinCut}, {"cut.ips", cut}}, false);
  EXPECT_TRUE(within.conflicts.empty());
  EXPECT_EQ(within.merged, expected);
  // The same cut twice agrees; a cut and a longer file disagree on the size.
  EXPECT_EQ(Merge(base, RomLayout::WithHeader, {{"a", cut}, {"b", cut}}, false).merged, cut);
  Bytes grown = base;
  grown.resize(base.size() + 5, 0x77);
  EXPECT_EQ(Merge(base, RomLayout::WithHeader, {{"cut.ips", cut}, {"grow.bps", grown}}, false).conflicts,
            std::vector<std::string>{"the file's size: 110,592 bytes in cut.ips, 131,077 bytes in grow.bps"});
}

}  // namespace
}  // namespace zelvano::patch
