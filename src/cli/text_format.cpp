/*
 * Writes a team table as aligned text and reads such text back as a list of edits. Reading takes a
 * line at a time: its comment is cut off, Words splits the rest at blanks, and the words are
 * checked and parsed. A DataError from those steps is rethrown with the file name and line number
 * in front.
 */
#include "cli/text_format.h"

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "cli/data_error.h"
#include "cli/input_file.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    // The last word has no blank after it, so npos is brought down to the line's length.
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

std::string WriteTextTable(const TeamTable& table) {
  std::string out = "# team    member   HP  SPEED  POWER  DEFENSE\n";
  char line[96];
  for (int team = 0; team < kTeamCount; ++team)
    for (int member = 1; member <= kMembersPerTeam; ++member) {
      std::snprintf(line, sizeof line, "%-8s %7d %4d %6d %6d %8d\n", TeamName(team).c_str(), member,
                    ValueOf(table, team, member, 0), ValueOf(table, team, member, 1), ValueOf(table, team, member, 2),
                    ValueOf(table, team, member, 3));
      out += line;
    }
  return out;
}

TableEdit ReadTextTable(std::string_view text, const std::string& fileName) {
  InputText input{std::string(text), fileName};
  return ReadTextTable(input);
}

TableEdit ReadTextTable(InputText& input) {
  const std::string& fileName = input.name();
  const std::string& text = input.text();
  TableEdit edit;
  std::set<std::pair<int, int>> seen;
  int lineNumber = 0;
  std::size_t at = 0;
  while (input.Has(at)) {
    // The line is gathered as it comes, and refused once it is too long to be a table's.
    std::size_t end = at;
    while (input.Has(end) && text[end] != '\n')
      if (++end - at > kLineLimit) RefuseLongLine(fileName, lineNumber + 1);
    // The view is taken after this line's last Has call and its words are used up before the next,
    // so text that grows in between cannot leave them dangling.
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    const auto words = Words(line);
    if (words.empty()) continue;

    const std::string place = fileName + ":" + std::to_string(lineNumber) + ": ";
    try {
      if (words.size() != 2 + kCharacteristicCount)
        throw DataError("expected a team, a member and " + std::to_string(kCharacteristicCount) + " values (" +
                        StatNameRow() + ", '-' for none), found " + std::to_string(words.size()) +
                        (words.size() == 1 ? " word" : " words"));
      const int team = ParseTeam(words[0]);
      const int member = ParseMember(words[1]);
      // A line holding only '-' values counts too, so a second line for the same member is refused
      // even when neither changes anything.
      if (!seen.emplace(team, member).second)
        throw DataError(TeamName(team) + " member " + std::to_string(member) + " appears twice");
      for (int c = 0; c < kCharacteristicCount; ++c) {
        const std::string_view value = words[static_cast<std::size_t>(2 + c)];
        // "Nekketsu 1 90 - 48 37" gives edits for stats 0, 2 and 3 and none for stat 1.
        if (value != "-") edit.push_back({team, member, c, ParseValue(value)});
      }
    } catch (const DataError& error) {
      throw DataError(place + error.what());
    }
  }
  return edit;
}

}  // namespace zelvano::cli
