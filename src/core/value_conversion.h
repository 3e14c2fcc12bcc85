#pragma once

// Text to byte, once for the whole project: the integer parser's result turned into a value by
// the rule of each use. No front end converts a text by itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/integer_text.h"
#include "core/team_table.h"

namespace zelvano {

// A value written out of 0 to 255; what() is "<text> is not in 0 to 255".
class ValueRangeError : public ValueTextError {
public:
  explicit ValueRangeError(std::string_view text);
};

// The 20 texts of one team, in record order (position k is element k - 1).
using TeamRecordTexts = std::array<std::string, kTeamRecordSize>;

// A field on being left (the window's and the page's): a number outside `minimum` to `maximum`
// becomes the nearer bound as plain decimal; any other text, a non-number included, stays.
std::string FieldTextOnLeaving(const std::string& text, int minimum = kMinValue, int maximum = kMaxValue);

// A field's value for its arrows: the number clamped to the range, the minimum for a non-number.
std::int32_t FieldValue(const std::string& text, int minimum = kMinValue, int maximum = kMaxValue);

// A field's text after its arrows moved it `steps` (negative: down) from FieldValue, clamped.
std::string FieldTextAfterSteps(const std::string& text, int steps, int minimum = kMinValue, int maximum = kMaxValue);

// The characters a field takes as they are typed: the ASCII digits, "+", "-" and the locale's
// `decimalPoint` (0 when it has none); any other typed character is refused. Pasted text is
// taken whole, whatever it holds.
std::u32string TypedFieldCharacters(char32_t decimalPoint);

// The window's save: the low-order 8 bits of the parsed value; NotAnIntegerError for a non-number.
std::uint8_t SavedFieldValue(std::string_view text);

// The command line's and the page's save: the parsed value when it lies in 0 to 255;
// NotAnIntegerError for a non-number, ValueRangeError for a number outside the range.
std::uint8_t CheckedValue(std::string_view text);

// The checked rule for a number that is already read (from JSON, say); `written` is how the
// input wrote it, for the message.
std::uint8_t CheckedValue(std::int64_t value, std::string_view written);

// The command line's rule for a number in any input (a file, an argument): blanks around it
// ignored (team_table.h), then the integer syntax. Throws NotAnIntegerError naming the text without
// its blanks.
std::int32_t InputNumber(std::string_view text);

// The command line's rule for a value in any input: InputNumber, in 0 to 255, else
// ValueRangeError naming the text without its blanks.
std::uint8_t InputValue(std::string_view text);

// The team `text` names by its name or its number 1 to 5 (InputNumber); nothing for another text.
std::optional<int> InputTeam(std::string_view text);

// The member 1 to 5 `text` numbers (InputNumber); nothing for another text.
std::optional<int> InputMember(std::string_view text);

// A whole team by the window's save rule, in record order; the first text refused stops it.
TeamRecordBytes SavedFieldRecord(const TeamRecordTexts& texts);

// A whole team by the checked rule, in record order; the first text refused stops it.
TeamRecordBytes CheckedRecord(const TeamRecordTexts& texts);

// The two rules a save is made under, by name: SavedField (the window's: the low-order 8 bits)
// and Checked (the command line's and the page's: out of 0 to 255 is refused).
enum class ConversionRule { SavedField, Checked };

// A whole team by the named rule: SavedFieldRecord or CheckedRecord.
TeamRecordBytes ConvertedRecord(const TeamRecordTexts& texts, ConversionRule rule);

}  // namespace zelvano
