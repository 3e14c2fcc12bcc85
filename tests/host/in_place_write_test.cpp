// The in-place write on a host whose chosen calls fail: whatever fails, the file ends as the
// message says it is, and no handle is left open.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/faulty_host.h"
#include "host/in_place_write.h"
#include "core/team_table_file.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::FaultyHost;
using testing::HostCall;

struct Armed {
  HostCall call;
  int nth;
  std::size_t landing = 0;  // bytes a failing Write writes first
  RomIoError error = RomIoError::Other(5);
};

// What the file holds after the failure.
enum class Ends { AsItWas, Written, FirstRegionWritten };

struct InPlaceFault {
  const char* name;
  std::vector<Armed> faults;
  std::string message;
  bool plain;  // the plain RomIoError of a write that changed nothing
  Ends ends;
};

// Named by its case, not its bytes, when a case fails.
void PrintTo(const InPlaceFault& fault, std::ostream* out) { *out << fault.name; }

class InPlaceWriteFault : public ::testing::TestWithParam<InPlaceFault> {
protected:
  void SetUp() override { testing::WriteFile(path_, original_); }

  // Two regions of the file, as an edit of two records would give.
  std::vector<ByteRegion> Regions() const {
    return {{8, Slice(original_, 8, 4), {0xA1, 0xA2, 0xA3, 0xA4}, "Alpha"},
            {40, Slice(original_, 40, 6), {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6}, "Beta"}};
  }

  // The file with the first `count` regions written.
  Bytes WithRegions(std::size_t count) const {
    Bytes bytes = original_;
    const std::vector<ByteRegion> regions = Regions();
    for (std::size_t i = 0; i < count; ++i)
      std::copy(regions[i].after.begin(), regions[i].after.end(), bytes.begin() + regions[i].offset);
    return bytes;
  }

  static ByteString Slice(const Bytes& bytes, std::size_t from, std::size_t size) {
    return ByteString(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + size));
  }

  testing::TempFolder folder_;
  const std::string path_ = folder_ / "game.nes";
  const Bytes original_ = testing::Pattern(64);
  FaultyHost host_;
};

TEST_P(InPlaceWriteFault, SaysWhatTheFileHolds) {
  for (const Armed& armed : GetParam().faults) host_.Fail(armed.call, armed.nth, armed.error, armed.landing);
  std::string message;
  bool plain = false;
  try {
    InPlaceFile file(path_, host_);
    file.WriteRegions(Regions());
    ADD_FAILURE() << "the write succeeded";
  } catch (const RomIoError& error) {
    plain = true;
    message = error.what();
  } catch (const PartialWriteError& error) {
    message = error.what();
  } catch (const InPlaceError& error) {
    ADD_FAILURE() << "not a partial write: " << error.what();
  }
  EXPECT_EQ(message, GetParam().message);
  EXPECT_EQ(plain, GetParam().plain);
  switch (GetParam().ends) {
    case Ends::AsItWas:
      EXPECT_EQ(testing::ReadFile(path_), original_);
      break;
    case Ends::Written:
      EXPECT_EQ(testing::ReadFile(path_), WithRegions(2));
      break;
    case Ends::FirstRegionWritten:
      EXPECT_EQ(testing::ReadFile(path_), WithRegions(1));
      break;
  }
  EXPECT_EQ(host_.OpenHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InPlaceWriteFault,
    ::testing::Values(
        InPlaceFault{"FirstWrite", {{HostCall::Write, 1}}, "I/O error 5", true, Ends::AsItWas},
        // A write that lands in part is put back as well, though it is not named as written.
        InPlaceFault{"FirstWriteLandsInPart", {{HostCall::Write, 1, 2}}, "I/O error 5", true, Ends::AsItWas},
        InPlaceFault{"SecondWrite",
                     {{HostCall::Write, 2}},
                     "I/O error 5 while writing Beta; Alpha put back as before: the file is unchanged",
                     false,
                     Ends::AsItWas},
        InPlaceFault{"SecondWriteFillsTheDisk",
                     {{HostCall::Write, 2, 3, RomIoError::Known(RomIoError::kDiskFull)}},
                     "Disk full while writing Beta; Alpha put back as before: the file is unchanged",
                     false,
                     Ends::AsItWas},
        InPlaceFault{"Flush",
                     {{HostCall::Flush, 1}},
                     "I/O error 5 while flushing the file to disk; Alpha, Beta put back as before: the file is "
                     "unchanged",
                     false,
                     Ends::AsItWas},
        // The read-back after the flush: the regions were written, so they are put back.
        InPlaceFault{"ReadBack",
                     {{HostCall::Read, 1}},
                     "I/O error 5 while reading the file back; Alpha, Beta put back as before: the file is "
                     "unchanged",
                     false,
                     Ends::AsItWas},
        // A host may report a failed write only at the close: the regions are put back through a
        // handle opened again.
        InPlaceFault{"Close",
                     {{HostCall::Close, 1}},
                     "I/O error 5 while closing the file; Alpha, Beta put back as before: the file is unchanged",
                     false,
                     Ends::AsItWas},
        InPlaceFault{"CloseThenTheOpenAgain",
                     {{HostCall::Close, 1}, {HostCall::Open, 2}},
                     "I/O error 5 while closing the file; opening it again to put Alpha, Beta back failed (I/O "
                     "error 5): they may have changed",
                     false,
                     Ends::Written},
        // The third write is the second region's putting back, before the first's.
        InPlaceFault{"SecondWriteThenItsPuttingBack",
                     {{HostCall::Write, 2}, {HostCall::Write, 3}},
                     "I/O error 5 while writing Beta; putting back Alpha, Beta failed too (I/O error 5): they may "
                     "have changed",
                     false,
                     Ends::FirstRegionWritten},
        InPlaceFault{"FlushThenThePutBackFlush",
                     {{HostCall::Flush, 1}, {HostCall::Flush, 2}},
                     "I/O error 5 while flushing the file to disk; putting back Alpha, Beta failed too (I/O error "
                     "5): they may have changed",
                     false,
                     Ends::AsItWas},
        InPlaceFault{"ReadBackThenThePutBackReadBack",
                     {{HostCall::Read, 1}, {HostCall::Read, 2}},
                     "I/O error 5 while reading the file back; putting back Alpha, Beta failed too (I/O error 5): "
                     "they may have changed",
                     false,
                     Ends::AsItWas}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InPlaceWrite, WritesReadsBackAndClosesOnTheHostItIsHanded) {
  testing::TempFolder folder;
  const std::string path = folder / "game.nes";
  const Bytes original = testing::Pattern(32);
  testing::WriteFile(path, original);
  FaultyHost host;
  RewriteInPlace(
      path,
      [](const ByteString& bytes) {
        ByteString edited = bytes;
        edited[3] ^= 0xFF;
        edited[20] ^= 0xFF;
        return edited;
      },
      host);
  Bytes expected = original;
  expected[3] ^= 0xFF;
  expected[20] ^= 0xFF;
  EXPECT_EQ(testing::ReadFile(path), expected);
  // Two runs of changed bytes, one flush, one close, and nothing left open.
  EXPECT_EQ(host.Calls(HostCall::Write), 2);
  EXPECT_EQ(host.Calls(HostCall::Flush), 1);
  EXPECT_EQ(host.Calls(HostCall::Close), 1);
  EXPECT_EQ(host.OpenHandles(), 0u);
}

// The records' own names reach the message, and the ROM is as it was.
TEST(InPlaceWrite, ATeamTableWhoseSecondRecordFailsIsPutBack) {
  testing::TempFolder folder;
  const std::string path = folder / "game.nes";
  const Bytes original = testing::Pattern(static_cast<std::size_t>(TeamOffset(kTeamCount - 1) + kTeamRecordSize));
  testing::WriteFile(path, original);
  FaultyHost host;
  host.Fail(HostCall::Write, 2);
  try {
    TeamTableFile(path, RomLayout::WithHeader, host).UpdateTable([](const TeamTable& before) {
      TeamTable after = before;
      after[0][0] ^= 1;
      after[3][19] ^= 1;
      return after;
    });
    ADD_FAILURE() << "the write succeeded";
  } catch (const PartialWriteError& error) {
    EXPECT_STREQ(error.what(), ("I/O error 5 while writing " + std::string(kTeamNames[3]) + "; " +
                                std::string(kTeamNames[0]) + " put back as before: the file is unchanged")
                                   .c_str());
  }
  EXPECT_EQ(testing::ReadFile(path), original);
  EXPECT_EQ(host.OpenHandles(), 0u);
}

}  // namespace
}  // namespace zelvano
