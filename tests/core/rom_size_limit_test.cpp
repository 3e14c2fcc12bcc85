#include "core/rom_size_limit.h"

#include <gtest/gtest.h>

namespace zelvano {
namespace {

// The limit is checked on the size alone, before anything is read: 64 MiB is taken, a byte more
// is refused with its own text.
TEST(RomSizeLimit, SixtyFourMiBIsTheLargestTaken) {
  EXPECT_NO_THROW(CheckRomSize(0));
  EXPECT_NO_THROW(CheckRomSize(std::uint64_t{64} << 20));
  for (const std::uint64_t size : {(std::uint64_t{64} << 20) + 1, std::uint64_t{1} << 30, ~std::uint64_t{0}}) {
    try {
      CheckRomSize(size);
      ADD_FAILURE() << size << " was taken";
    } catch (const RomSizeError& error) {
      EXPECT_STREQ(error.what(), "The file is larger than 64 MiB, too large for an NES ROM") << size;
    }
  }
}

}  // namespace
}  // namespace zelvano
