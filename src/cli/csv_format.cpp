#include "csv_format.h"

#include <set>
#include <utility>

#include "csv_reader.h"
#include "data_error.h"

namespace zelvano::cli {

namespace {

constexpr int kTeamColumn = -2;
constexpr int kMemberColumn = -3;

}  // namespace

std::string WriteCsvTable(const TeamTable& table) {
  std::string out = "team,member,hp,speed,power,defense\n";
  for (int team = 0; team < kTeamCount; ++team)
    for (int member = 1; member <= kMembersPerTeam; ++member) {
      out += std::string(kTeamNames[static_cast<std::size_t>(team)]) + "," + std::to_string(member);
      for (int c = 0; c < kCharacteristicCount; ++c) out += "," + std::to_string(ValueOf(table, team, member, c));
      out += "\n";
    }
  return out;
}

TableEdit ReadCsvTable(std::string_view text, const std::string& fileName) {
  const std::vector<CsvRow> rows = ReadCsv(text, fileName);
  if (rows.empty()) throw DataError(fileName + ": no header (team,member,hp,speed,power,defense)");

  // What each column holds: a characteristic, the team or the member.
  std::vector<int> columns;
  std::set<int> named;
  const std::string headerPlace = fileName + ":" + std::to_string(rows[0].line) + ": ";
  for (const std::string& title : rows[0].fields) {
    const std::string key = Lower(title);
    const int c = FindCharacteristic(key);
    const int column = key == "team" ? kTeamColumn : key == "member" ? kMemberColumn : c;
    if (column == -1) throw DataError(headerPlace + "unknown column '" + title + "'");
    if (!named.insert(column).second) throw DataError(headerPlace + "column '" + title + "' appears twice");
    columns.push_back(column);
  }
  if (!named.contains(kTeamColumn)) throw DataError(headerPlace + "no 'team' column");
  if (!named.contains(kMemberColumn)) throw DataError(headerPlace + "no 'member' column");

  TableEdit edit;
  std::set<std::pair<int, int>> seen;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    try {
      if (row.fields.size() != columns.size())
        throw DataError(std::to_string(row.fields.size()) + " fields where the header has " +
                        std::to_string(columns.size()));
      int team = -1;
      int member = -1;
      for (std::size_t f = 0; f < columns.size(); ++f) {
        if (columns[f] == kTeamColumn) team = ParseTeam(row.fields[f]);
        if (columns[f] == kMemberColumn) member = ParseMember(row.fields[f]);
      }
      if (!seen.emplace(team, member).second)
        throw DataError(std::string(kTeamNames[static_cast<std::size_t>(team)]) + " member " +
                        std::to_string(member) + " appears twice");
      for (std::size_t f = 0; f < columns.size(); ++f)
        if (columns[f] >= 0) edit.push_back({team, member, columns[f], ParseValue(row.fields[f])});
    } catch (const DataError& error) {
      throw DataError(fileName + ":" + std::to_string(row.line) + ": " + error.what());
    }
  }
  return edit;
}

}  // namespace zelvano::cli
