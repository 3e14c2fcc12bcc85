/*
 * Turns written numbers into values by way of ParseInteger, with a different answer to a number
 * out of range for each use. The window's save keeps the low 8 bits, the checked rule throws
 * ValueRangeError, and the field helpers clamp and absorb NotAnIntegerError. The Input functions
 * strip blanks before they parse. A whole team goes through Record, which applies one of the two
 * save rules to its texts in order.
 */
#include "core/value_conversion.h"

#include <algorithm>

#include "core/message_text.h"

namespace zelvano {

ValueRangeError::ValueRangeError(std::string_view text) : ValueTextError(NotAValueText(text)) {}

std::string FieldTextOnLeaving(const std::string& text, int minimum, int maximum) {
  std::int32_t number = 0;
  try {
    number = ParseInteger(text);
  } catch (const NotAnIntegerError&) {
    return text;  // a field leaves a text that is no number alone
  }
  const std::int32_t clamped = std::clamp(number, minimum, maximum);
  // A number in range keeps its spelling: "$5a" stays as typed, while "$1ff" (511) becomes "255".
  return clamped == number ? text : DecimalText(clamped);
}

std::int32_t FieldValue(const std::string& text, int minimum, int maximum) {
  try {
    return std::clamp(ParseInteger(text), minimum, maximum);
  } catch (const NotAnIntegerError&) {
    return minimum;
  }
}

std::string FieldTextAfterSteps(const std::string& text, int steps, int minimum, int maximum) {
  // Held in 64 bits so that adding steps to a number near the 32-bit limits cannot overflow before
  // the clamp.
  std::int64_t current = minimum;
  try {
    current = ParseInteger(text);
  } catch (const NotAnIntegerError&) {}
  return DecimalText(std::clamp<std::int64_t>(current + steps, minimum, maximum));
}

std::u32string TypedFieldCharacters(char32_t decimalPoint) {
  std::u32string characters = U"0123456789+-";
  // Zero stands for no decimal point, and the search keeps a character already listed from being
  // added twice.
  if (decimalPoint != 0 && characters.find(decimalPoint) == std::u32string::npos) characters += decimalPoint;
  return characters;
}

// 300 is 0x12C and is saved as 0x2C, 44; -1 is saved as 255.
std::uint8_t SavedFieldValue(std::string_view text) { return static_cast<std::uint8_t>(ParseInteger(text) & 0xFF); }

std::uint8_t CheckedValue(std::int64_t value, std::string_view written) {
  // Tested before the cast, which would turn 256 into 0.
  if (value < kMinValue || value > kMaxValue) throw ValueRangeError(written);
  return static_cast<std::uint8_t>(value);
}

std::uint8_t CheckedValue(std::string_view text) { return CheckedValue(ParseInteger(text), text); }

std::int32_t InputNumber(std::string_view text) { return ParseInteger(WithoutBlanks(text)); }

std::uint8_t InputValue(std::string_view text) { return CheckedValue(InputNumber(text), WithoutBlanks(text)); }

namespace {

// A number in `first` to `last` by InputNumber, as an index from `first`; nothing otherwise.
std::optional<int> NumberIn(std::string_view text, int first, int last) {
  try {
    const std::int32_t number = InputNumber(text);
    // Gives back the number itself, so "1" yields 1: InputTeam takes one off for its index, and
    // InputMember uses it as it is.
    if (number >= first && number <= last) return number;
  } catch (const NotAnIntegerError&) {}
  return std::nullopt;
}

}  // namespace

std::optional<int> InputTeam(std::string_view text) {
  // Names are tried before numbers; both ways end in an index from 0, so "Reihou" and "3" each
  // give 2.
  if (const std::optional<int> named = TeamOfName(text)) return named;
  if (const std::optional<int> number = NumberIn(text, 1, kTeamCount)) return *number - 1;
  return std::nullopt;
}

std::optional<int> InputMember(std::string_view text) { return NumberIn(text, 1, kMembersPerTeam); }

namespace {

// Fills a local record, so when rule throws the caller gets no half-converted team.
template <typename Rule>
TeamRecordBytes Record(const TeamRecordTexts& texts, Rule rule) {
  TeamRecordBytes record{};
  for (std::size_t k = 0; k < texts.size(); ++k) record[k] = rule(texts[k]);
  return record;
}

}  // namespace

TeamRecordBytes SavedFieldRecord(const TeamRecordTexts& texts) { return Record(texts, SavedFieldValue); }

TeamRecordBytes CheckedRecord(const TeamRecordTexts& texts) {
  // CheckedValue is overloaded, so its bare name could not tell the template which function is
  // meant; the lambda picks the text one.
  return Record(texts, [](std::string_view text) { return CheckedValue(text); });
}

TeamRecordBytes ConvertedRecord(const TeamRecordTexts& texts, ConversionRule rule) {
  return rule == ConversionRule::Checked ? CheckedRecord(texts) : SavedFieldRecord(texts);
}

}  // namespace zelvano
