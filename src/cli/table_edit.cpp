#include "table_edit.h"

#include <algorithm>
#include <cctype>

#include "data_error.h"
#include "int_parser.h"
#include "message_text.h"
#include "shown_text.h"
#include "value_conversion.h"
#include "vocabulary_text.h"

namespace zelvano::cli {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(std::string(a)) == Lower(std::string(b));
}

}  // namespace

int ParseTeam(std::string_view text) {
  for (int index = 0; index < kTeamCount; ++index)
    if (SameIgnoringCase(text, kTeamNames[static_cast<std::size_t>(index)])) return index;
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + kTeamCount) return text[0] - '1';
  throw DataError(Quoted(text) + " is not a team (" + TeamNameList() + ", or " + TeamNumberText() + ")");
}

int ParseMember(std::string_view text) {
  try {
    const std::int32_t member = StrToInt(text);
    if (member >= 1 && member <= kMembersPerTeam) return member;
  } catch (const ConvertError&) {}
  throw DataError(Quoted(text) + " is not a member (" + MemberNumberText() + ")");
}

int FindCharacteristic(std::string_view text) {
  for (int c = 0; c < kCharacteristicCount; ++c)
    if (SameIgnoringCase(text, kCharacteristicNames[static_cast<std::size_t>(c)])) return c;
  return -1;
}

std::uint8_t ParseValue(std::string_view text) {
  // A file is not a field still being typed into: out of range is an error, never clamped. The
  // core's words, around the text as a message may show it.
  try {
    return CheckedValue(text);
  } catch (const ConvertError&) {
    throw DataError(NotAnIntegerText(ShownText(text)));
  } catch (const ValueRangeError&) {
    throw DataError(NotAValueText(ShownText(text)));
  }
}

}  // namespace zelvano::cli
