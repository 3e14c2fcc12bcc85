/*
 * Pins down which texts ParseInteger reads as a 32-bit number and which it refuses, through two
 * tables whose rows each feed a parameterized test. An accepted row is compared with its value; a
 * refused row must throw NotAnIntegerError with a message that quotes the text unchanged. Together
 * the tables mark the edges: leading spaces are skipped, while a leading tab or a trailing space
 * is refused. A last test checks DecimalText, which goes the other way.
 */
#include "core/integer_text.h"

#include <gtest/gtest.h>

#include "support/named_row.h"

#include <string>

namespace zelvano {
namespace {

using testing::PrintTo;

struct Accepted {
  const char* name;
  std::string text;
  std::int32_t value;
};

class StrToIntAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepts, Reads) { EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value); }

// Hex is read as a bit pattern, so $80000000 gives INT32_MIN and $ffffffff gives -1, while decimal
// 2147483648 is refused. Each name becomes part of a test's name, so it must be unique in its
// table and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntAccepts,
    ::testing::Values(Accepted{"Zero", "0", 0}, Accepted{"Decimal", "255", 255}, Accepted{"LeadingZeros", "007", 7},
                      Accepted{"LeadingSpaces", "   42", 42}, Accepted{"PlusSign", "+9", 9},
                      Accepted{"MinusSign", "-4", -4}, Accepted{"SpacesThenSign", "  -12", -12},
                      Accepted{"DollarHexLower", "$ff", 255}, Accepted{"DollarHexUpper", "$FF", 255},
                      Accepted{"TeamOffset", "$1ac85", 0x1AC85}, Accepted{"LetterX", "x10", 16},
                      Accepted{"CapitalX", "X10", 16}, Accepted{"ZeroX", "0x1F", 31},
                      Accepted{"ZeroCapitalX", "0X1f", 31}, Accepted{"NegativeHex", "-$10", -16},
                      Accepted{"HexAllBitsIsMinusOne", "$ffffffff", -1}, Accepted{"HexHighBit", "$80000000", INT32_MIN},
                      Accepted{"LargestDecimal", "2147483647", INT32_MAX},
                      Accepted{"SmallestDecimal", "-2147483648", INT32_MIN},
                      Accepted{"OverRangeFieldValue", "300", 300}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  std::string text;
};

class StrToIntRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(StrToIntRefuses, WithItsText) {
  try {
    ParseInteger(GetParam().text);
    // Reached only when ParseInteger returns. Another exception type is not caught here and fails
    // the test too.
    FAIL() << "accepted '" << GetParam().text << "'";
  } catch (const NotAnIntegerError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + GetParam().text + "' is not a valid integer value");
  }
}

// The overflow rows sit one past the limit: 2147483648 is INT32_MAX + 1, and $100000000 needs 33
// bits.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntRefuses,
    ::testing::Values(Refused{"Empty", ""}, Refused{"OnlySpaces", "   "}, Refused{"LoneMinus", "-"},
                      Refused{"LonePlus", "+"}, Refused{"LoneDollar", "$"}, Refused{"LoneZeroX", "0x"},
                      Refused{"TrailingSpace", "12 "}, Refused{"LeadingTab", "\t12"}, Refused{"Word", "abc"},
                      Refused{"DigitsThenWord", "12abc"}, Refused{"DecimalPoint", "1.5"}, Refused{"DoubleSign", "--1"},
                      Refused{"SpaceAfterSign", "- 1"}, Refused{"HexDigitInDecimal", "1f"},
                      Refused{"OctalAmpersand", "&17"}, Refused{"BinaryPercent", "%101"},
                      Refused{"DecimalOverflow", "2147483648"}, Refused{"DecimalUnderflow", "-2147483649"},
                      Refused{"HexOver32Bits", "$100000000"}, Refused{"HugeDecimal", "99999999999999999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalText, IsPlainDecimal) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(7), "7");
  EXPECT_EQ(DecimalText(255), "255");
  EXPECT_EQ(DecimalText(-12), "-12");
}

}  // namespace
}  // namespace zelvano
