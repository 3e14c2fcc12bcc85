/*
 * Keeps the record offsets as texts and turns written names into table indexes. Both sides of a
 * name comparison pass through FoldedName, so the tables can keep their display spelling.
 */
#include "core/team_table.h"

#include "core/integer_text.h"

namespace zelvano {

// Neighbours differ by 0x14, the 20 bytes of a record, so the five records lie back to back.
const std::array<std::string, kTeamCount> TeamOffsets = {"$1ac85", "$1ac99", "$1acad", "$1acc1", "$1acd5"};

// An index out of range throws std::out_of_range, a negative one too, since the cast makes it
// huge.
std::int64_t TeamOffset(int index) { return ParseInteger(TeamOffsets.at(static_cast<std::size_t>(index))); }

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <std::size_t N>
std::optional<int> IndexOfName(std::string_view text, const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (WritesName(text, names[i])) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

// The result points into the caller's characters and lives no longer than they do; a text of
// blanks alone becomes empty.
std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool WritesName(std::string_view text, std::string_view name) { return FoldedName(text) == FoldedName(name); }

std::string FoldedName(std::string_view text) {
  std::string folded(WithoutBlanks(text));
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

std::optional<int> TeamOfName(std::string_view text) { return IndexOfName(text, kTeamNames); }

std::optional<int> CharacteristicOfName(std::string_view text) { return IndexOfName(text, kCharacteristicNames); }

}  // namespace zelvano
