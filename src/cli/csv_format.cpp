/*
 * Turns the team table into CSV and CSV back into a list of edits. Writing walks the table in a
 * fixed order. Reading lets the first non-blank row fix what each column means, then checks every
 * later row against that and turns its stat fields into edits. The edits are returned only once
 * the whole input has been read, so a fault in any row leaves the caller with none of them.
 */
#include "cli/csv_format.h"

#include <set>
#include <utility>

#include "cli/csv_reader.h"
#include "cli/data_error.h"
#include "core/message_text.h"
#include "cli/shown_text.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

namespace {

// Negative, to stay apart from stat indexes, which start at 0, and different from -1, which marks
// an unknown column title.
constexpr int kTeamColumn = -2;
constexpr int kMemberColumn = -3;

// What each column of the header holds: a stat, the team or the member.
std::vector<int> HeaderColumns(const CsvRow& header, const std::string& fileName) {
  std::vector<int> columns;
  std::set<int> named;
  const std::string place = fileName + ":" + std::to_string(header.line) + ": ";
  // A spreadsheet set to another list separator saves its CSV with that one; say which it is.
  if (header.fields.size() == 1)
    for (const auto& [separator, name] : {std::pair{';', "semicolons"}, std::pair{'\t', "tabs"}})
      if (header.fields[0].find(separator) != std::string::npos)
        throw DataError(place + "the columns are separated by " + name +
                        ", not commas; save the table as comma-separated CSV");
  for (const std::string& title : header.fields) {
    const int column = WritesName(title, "team")     ? kTeamColumn
                       : WritesName(title, "member") ? kMemberColumn
                                                     : FindCharacteristic(title);
    if (column == -1) throw DataError(place + "unknown column " + Quoted(title));
    if (!named.insert(column).second) throw DataError(place + "column " + Quoted(title) + " appears twice");
    columns.push_back(column);
  }
  // Stat columns may be missing, but without these two a row could not say whose values it holds.
  if (!named.contains(kTeamColumn)) throw DataError(place + "no 'team' column");
  if (!named.contains(kMemberColumn)) throw DataError(place + "no 'member' column");
  return columns;
}

}  // namespace

std::string CsvHeader() {
  std::string header = "team,member";
  for (int c = 0; c < kCharacteristicCount; ++c) header += "," + StatKey(c);
  return header;
}

std::string WriteCsvTable(const TeamTable& table) {
  std::string out = CsvHeader() + "\n";
  // Teams count from 0 and members from 1, here as in the edits that reading produces.
  for (int team = 0; team < kTeamCount; ++team)
    for (int member = 1; member <= kMembersPerTeam; ++member) {
      out += TeamName(team) + "," + std::to_string(member);
      for (int c = 0; c < kCharacteristicCount; ++c) out += "," + std::to_string(ValueOf(table, team, member, c));
      out += "\n";
    }
  return out;
}

TableEdit ReadCsvTable(std::string_view text, const std::string& fileName) {
  InputText input{std::string(text), fileName};
  return ReadCsvTable(input);
}

TableEdit ReadCsvTable(InputText& input) {
  const std::string& fileName = input.name();
  std::vector<int> columns;
  bool headed = false;
  TableEdit edit;
  std::set<std::pair<int, int>> seen;
  // Called once for each non-blank row. The header is handled outside the try below because its
  // errors already carry the file name and line.
  ReadCsv(input, [&](const CsvRow& row) {
    if (!headed) {
      columns = HeaderColumns(row, fileName);
      headed = true;
      return;
    }
    try {
      // Checked first, since the loops below index the fields by the header's column count.
      if (row.fields.size() != columns.size())
        throw DataError(std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") +
                        " where the header has " + std::to_string(columns.size()));
      int team = -1;
      int member = -1;
      // Team and member are found in a pass of their own because their columns may stand after the
      // stats, as in hp,member,team.
      for (std::size_t f = 0; f < columns.size(); ++f) {
        if (columns[f] == kTeamColumn) team = ParseTeam(row.fields[f]);
        if (columns[f] == kMemberColumn) member = ParseMember(row.fields[f]);
      }
      // Compares the parsed numbers rather than the text, so two rows for one member are refused
      // however they are spelled.
      if (!seen.emplace(team, member).second)
        throw DataError(TeamName(team) + " member " + std::to_string(member) + " appears twice");
      for (std::size_t f = 0; f < columns.size(); ++f)
        if (columns[f] >= 0) edit.push_back({team, member, columns[f], ParseValue(row.fields[f])});
    } catch (const DataError& error) {
      throw DataError(fileName + ":" + std::to_string(row.line) + ": " + error.what());
    }
  });
  // Reached with an empty input or one of blank lines alone, as the reader passes on no row for
  // either.
  if (!headed) throw DataError(AboutFile(fileName, "no header (" + CsvHeader() + ")").Text());
  return edit;
}

}  // namespace zelvano::cli
