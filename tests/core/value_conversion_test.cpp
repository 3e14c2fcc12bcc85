#include "core/value_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/named_row.h"

namespace zelvano {
namespace {

using testing::PrintTo;

// One input and what each use makes of it: the text a field shows once left (the window's and
// the page's), the byte the window saves, the byte the page saves, and the byte the command line
// takes from a file or an argument (blanks around the text dropped first). A byte is written as
// its decimal value; a refusal as its message.
struct Conversion {
  const char* name;
  std::string text;
  std::string leftAs;
  std::string windowSaves;
  std::string checkedSaves;
  std::string inputTakes;
};

template <typename Rule>
std::string Outcome(Rule rule) {
  try {
    return std::to_string(rule());
  } catch (const ValueTextError& error) {
    return error.what();
  }
}

class Conversions : public ::testing::TestWithParam<Conversion> {};

TEST_P(Conversions, EachUseByItsOwnRule) {
  const Conversion& row = GetParam();
  EXPECT_EQ(FieldTextOnLeaving(row.text), row.leftAs);
  EXPECT_EQ(Outcome([&] { return SavedFieldValue(row.text); }), row.windowSaves);
  EXPECT_EQ(Outcome([&] { return CheckedValue(row.text); }), row.checkedSaves);
  EXPECT_EQ(Outcome([&] { return InputValue(row.text); }), row.inputTakes);
}

const std::string kNotANumber = "is not a valid integer value";

INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    ::testing::Values(
        Conversion{"Zero", "0", "0", "0", "0", "0"}, Conversion{"Top", "255", "255", "255", "255", "255"},
        Conversion{"OneAbove", "256", "255", "0", "256 is not in 0 to 255", "256 is not in 0 to 255"},
        Conversion{"ThreeHundred", "300", "255", "44", "300 is not in 0 to 255", "300 is not in 0 to 255"},
        Conversion{"MinusOne", "-1", "0", "255", "-1 is not in 0 to 255", "-1 is not in 0 to 255"},
        Conversion{"DollarHex", "$ff", "$ff", "255", "255", "255"},
        Conversion{"ZeroXHex", "0x1FF", "255", "255", "0x1FF is not in 0 to 255", "0x1FF is not in 0 to 255"},
        Conversion{"LeadingZeros", "007", "007", "7", "7", "7"},
        Conversion{"LeadingSpaces", "  12", "  12", "12", "12", "12"},
        Conversion{"Huge", "99999999999", "99999999999", "'99999999999' " + kNotANumber, "'99999999999' " + kNotANumber,
                   "'99999999999' " + kNotANumber},
        Conversion{"AllBitsHex", "$ffffffff", "0", "255", "$ffffffff is not in 0 to 255",
                   "$ffffffff is not in 0 to 255"},
        Conversion{"Word", "abc", "abc", "'abc' " + kNotANumber, "'abc' " + kNotANumber, "'abc' " + kNotANumber},
        Conversion{"Empty", "", "", "'' " + kNotANumber, "'' " + kNotANumber, "'' " + kNotANumber},
        Conversion{"Fraction", "1.5", "1.5", "'1.5' " + kNotANumber, "'1.5' " + kNotANumber, "'1.5' " + kNotANumber},
        Conversion{"TrailingSpace", "12 ", "12 ", "'12 ' " + kNotANumber, "'12 ' " + kNotANumber, "12"},
        Conversion{"Tabs", "\t$1f\t", "\t$1f\t", "'\t$1f\t' " + kNotANumber, "'\t$1f\t' " + kNotANumber, "31"},
        Conversion{"BlanksAroundTooLarge", " 300 ", " 300 ", "' 300 ' " + kNotANumber, "' 300 ' " + kNotANumber,
                   "300 is not in 0 to 255"},
        Conversion{"OnlyBlanks", " \t ", " \t ", "' \t ' " + kNotANumber, "' \t ' " + kNotANumber, "'' " + kNotANumber},
        Conversion{"BlankInside", "1 2", "1 2", "'1 2' " + kNotANumber, "'1 2' " + kNotANumber,
                   "'1 2' " + kNotANumber}),
    [](const auto& info) { return std::string(info.param.name); });

// A team is converted text by text in record order; the first refused text is the one named,
// and by the checked rule a number out of range refuses the whole team.
TEST(RecordConversion, TheFirstRefusedTextNamesTheFailure) {
  TeamRecordTexts texts;
  texts.fill("7");
  texts[2] = "300";
  texts[5] = "x";
  EXPECT_THROW(
      {
        try {
          SavedFieldRecord(texts);
        } catch (const NotAnIntegerError& error) {
          EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
          throw;
        }
      },
      NotAnIntegerError);
  texts[5] = "7";
  const TeamRecordBytes saved = SavedFieldRecord(texts);
  EXPECT_EQ(saved[2], 44);
  EXPECT_EQ(saved[19], 7);
  EXPECT_THROW(
      {
        try {
          CheckedRecord(texts);
        } catch (const ValueRangeError& error) {
          EXPECT_STREQ(error.what(), "300 is not in 0 to 255");
          throw;
        }
      },
      ValueRangeError);
}

// The field's own range, for a field set to another one.
TEST(FieldLeaving, ClampsToTheFieldsRange) {
  EXPECT_EQ(FieldTextOnLeaving("50", 1, 5), "5");
  EXPECT_EQ(FieldTextOnLeaving("-3", 1, 5), "1");
  EXPECT_EQ(FieldTextOnLeaving("3", 1, 5), "3");
}

// The arrows: a non-number counts as the minimum, the result stays in the range, and a step
// from the largest number the parser reads does not overflow.
TEST(FieldArrows, StepFromTheValueWithinTheRange) {
  struct Row {
    const char* text;
    int steps;
    std::int32_t value;
    const char* after;
  };
  for (const Row row :
       {Row{"7", 1, 7, "8"}, Row{"255", 1, 255, "255"}, Row{"0", -1, 0, "0"}, Row{"abc", 1, 0, "1"},
        Row{"300", -1, 255, "255"}, Row{"$10", 1, 16, "17"}, Row{"2147483647", 1, 255, "255"}, Row{"-5", 10, 0, "5"}}) {
    EXPECT_EQ(FieldValue(row.text), row.value) << row.text;
    EXPECT_EQ(FieldTextAfterSteps(row.text, row.steps), row.after) << row.text;
  }
}

// Typing: digits, the signs and the decimal point only; letters, "$" and "x" (which a pasted
// hexadecimal text may hold) are refused as typed.
TEST(FieldTyping, TakesDigitsSignsAndTheDecimalPoint) {
  EXPECT_EQ(TypedFieldCharacters(U'.'), U"0123456789+-.");
  EXPECT_EQ(TypedFieldCharacters(U','), U"0123456789+-,");
  EXPECT_EQ(TypedFieldCharacters(0), U"0123456789+-");
  EXPECT_EQ(TypedFieldCharacters(U'-'), U"0123456789+-");
  for (const char32_t refused : {U'x', U'$', U'a', U'f', U' ', U'\u0663'})
    EXPECT_EQ(TypedFieldCharacters(U'.').find(refused), std::u32string::npos) << static_cast<int>(refused);
}

// Names and numbers of teams and members by the same rule as values: blanks around them dropped,
// names in any case, numbers in the integer syntax.
TEST(InputNames, TeamsMembersAndStatsByOneRule) {
  struct Row {
    const char* text;
    std::optional<int> team, member, stat;
  };
  for (const Row& row :
       {Row{"Reihou", 2, {}, {}}, Row{" REIHOU\t", 2, {}, {}}, Row{" 3 ", 2, 3, {}}, Row{"$3", 2, 3, {}},
        Row{"0x05", 4, 5, {}}, Row{"6", {}, {}, {}}, Row{"0", {}, {}, {}}, Row{"reihou2", {}, {}, {}},
        Row{" Speed ", {}, {}, 1}, Row{"hp", {}, {}, 0}, Row{"h p", {}, {}, {}}, Row{"", {}, {}, {}}}) {
    EXPECT_EQ(InputTeam(row.text), row.team) << "'" << row.text << "'";
    EXPECT_EQ(InputMember(row.text), row.member) << "'" << row.text << "'";
    EXPECT_EQ(CharacteristicOfName(row.text), row.stat) << "'" << row.text << "'";
  }
  EXPECT_EQ(FoldedName(" TeAm\t"), "team");
  EXPECT_TRUE(WritesName("\tMembers ", "members"));
  EXPECT_FALSE(WritesName("member", "members"));
}

}  // namespace
}  // namespace zelvano
