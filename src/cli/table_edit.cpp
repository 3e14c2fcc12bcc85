#include "cli/table_edit.h"

#include <algorithm>
#include <cctype>

#include "cli/data_error.h"
#include "core/integer_text.h"
#include "core/message_text.h"
#include "cli/shown_text.h"
#include "core/value_conversion.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

int ParseTeam(std::string_view text) {
  if (const std::optional<int> team = InputTeam(text)) return *team;
  throw DataError(Quoted(WithoutBlanks(text)) + " is not a team (" + TeamNameList() + ", or " + TeamNumberText() + ")");
}

int ParseMember(std::string_view text) {
  if (const std::optional<int> member = InputMember(text)) return *member;
  throw DataError(Quoted(WithoutBlanks(text)) + " is not a member (" + MemberNumberText() + ")");
}

int FindCharacteristic(std::string_view text) { return CharacteristicOfName(text).value_or(-1); }

std::uint8_t ParseValue(std::string_view text) {
  // A file is not a field still being typed into: out of range is an error, never clamped. The
  // core's words, around the text as a message may show it.
  try {
    return InputValue(text);
  } catch (const NotAnIntegerError&) {
    throw DataError(NotAnIntegerText(ShownText(WithoutBlanks(text))));
  } catch (const ValueRangeError&) {
    throw DataError(NotAValueText(ShownText(WithoutBlanks(text))));
  }
}

}  // namespace zelvano::cli
