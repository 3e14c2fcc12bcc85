// Merging edits of one base: what is taken, and how each disagreement is named.
#include <gtest/gtest.h>

#include "patch/patch_merge.h"

namespace zelvano::patch {
namespace {

constexpr std::size_t kReihou2Speed = 0x1AC85 + 2 * 20 + 4 + 1;

Bytes Base() { return Bytes(0x1AD00, 0x10); }

TEST(PatchMerge, TheFileSizeIsSetByTheInputsThatChangeIt) {
  const Bytes base = Base();
  Bytes grown = base;
  grown.resize(base.size() + 100, 0x77);
  Bytes edited = base;
  edited[kReihou2Speed] = 60;
  const MergeResult one = Merge(base, RomLayout::WithHeader, {{"grow.bps", grown}, {"edit.ips", edited}}, false);
  EXPECT_TRUE(one.conflicts.empty());
  Bytes expected = grown;
  expected[kReihou2Speed] = 60;
  EXPECT_EQ(one.merged, expected);

  Bytes other = base;
  other.resize(base.size() + 50, 0x77);
  const MergeResult two = Merge(base, RomLayout::WithHeader, {{"grow.bps", grown}, {"other.bps", other}}, false);
  EXPECT_EQ(two.conflicts, std::vector<std::string>{"the file's size: 109,924 bytes in grow.bps, 109,874 bytes in "
                                                    "other.bps"});
  EXPECT_TRUE(two.merged.empty());
  const MergeResult last = Merge(base, RomLayout::WithHeader, {{"grow.bps", grown}, {"other.bps", other}}, true);
  EXPECT_EQ(last.conflicts.front(),
            "the file's size: 109,924 bytes in grow.bps, 109,874 bytes in other.bps; other.bps's taken");
  EXPECT_EQ(last.merged, other);
}

TEST(PatchMerge, EveryInputThatSetsAValueIsNamed) {
  const Bytes base = Base();
  std::vector<MergeInput> inputs;
  for (const int value : {60, 61, 60}) {
    Bytes edit = base;
    edit[kReihou2Speed] = static_cast<std::uint8_t>(value);
    inputs.push_back({std::to_string(inputs.size() + 1) + ".ips", edit});
  }
  inputs.push_back({"untouched.nes", base});
  const MergeResult merged = Merge(base, RomLayout::WithHeader, inputs, true);
  EXPECT_EQ(merged.conflicts,
            std::vector<std::string>{"Reihou member 2 SPEED: 60 in 1.ips, 61 in 2.ips, 60 in 3.ips; 60 taken"});
  EXPECT_EQ(merged.merged[kReihou2Speed], 60);
  // In a headerless dump the same byte is four members later.
  EXPECT_EQ(Merge(base, RomLayout::Headerless, inputs, false).conflicts.front().substr(0, 22),
            "Rengou member 1 SPEED:");
}

}  // namespace
}  // namespace zelvano::patch
