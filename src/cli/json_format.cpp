#include "cli/json_format.h"

#include <nlohmann/json.hpp>

#include <set>

#include "cli/data_error.h"
#include "cli/json_reader.h"
#include "core/message_text.h"
#include "cli/shown_text.h"
#include "cli/table_edit.h"
#include "core/value_conversion.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

namespace {

using nlohmann::json;

// A value as the input wrote it: a number that is no integer is kept so (json_reader.h); any
// other value's JSON is the same as its text.
std::string Written(const json& value) {
  if (value.is_binary()) return std::string(value.get_binary().begin(), value.get_binary().end());
  return value.dump();
}

// A value as a message may repeat it.
std::string Shown(const json& value) { return ShownText(Written(value)); }

[[noreturn]] void Fail(const std::string& fileName, const std::string& path, const std::string& reason) {
  throw DataError(AboutFile(fileName, path + ": " + reason).Text());
}

// A team or member as the one rule for every input reads it: a JSON string as the same text in a
// CSV or on the command line would be, a JSON number (or anything else) as it is written.
std::string WrittenText(const json& value) { return value.is_string() ? value.get<std::string>() : Written(value); }

// The value of the key of `object` that writes `name` (any case, blanks around it); nullptr when
// there is none. The reader has refused two keys that write one name.
const json* Field(const json& object, std::string_view name) {
  for (const auto& [key, value] : object.items())
    if (WritesName(key, name)) return &value;
  return nullptr;
}

// Runs `parse`, whose DataError is given the file and the path.
template <typename Parse>
auto At(const std::string& fileName, const std::string& path, Parse parse) {
  try {
    return parse();
  } catch (const DataError& error) {
    Fail(fileName, path, error.what());
  }
}

std::uint8_t ValueAt(const json& value, const std::string& fileName, const std::string& path) {
  if (value.is_string()) return At(fileName, path, [&] { return ParseValue(value.get<std::string>()); });
  if (!value.is_number_integer()) Fail(fileName, path, Shown(value) + " is not an integer");
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxValue))
    Fail(fileName, path, NotAValueText(Shown(value)));
  try {
    return CheckedValue(value.get<std::int64_t>(), Shown(value));
  } catch (const ValueRangeError& error) {
    Fail(fileName, path, error.what());
  }
}

}  // namespace

std::string WriteJsonTable(const TeamTable& table) {
  // Written by hand so that the keys keep the pinned order: team before members, member first.
  std::string out = "{\n  \"teams\": [\n";
  for (int team = 0; team < kTeamCount; ++team) {
    out += "    {\"team\": " + json(TeamName(team)).dump() + ", \"members\": [\n";
    for (int member = 1; member <= kMembersPerTeam; ++member) {
      out += "      {\"member\": " + std::to_string(member);
      for (int c = 0; c < kCharacteristicCount; ++c)
        out += ", \"" + StatKey(c) + "\": " + std::to_string(ValueOf(table, team, member, c));
      out += member < kMembersPerTeam ? "},\n" : "}\n";
    }
    out += team + 1 < kTeamCount ? "    ]},\n" : "    ]}\n";
  }
  return out + "  ]\n}\n";
}

TableEdit ReadJsonTable(std::string_view text, const std::string& fileName) {
  InputText input{std::string(text), fileName};
  return ReadJsonTable(input);
}

TableEdit ReadJsonTable(InputText& input) {
  const std::string& fileName = input.name();
  const json document = ReadJson(input);
  if (!document.is_object())
    throw DataError(AboutFile(fileName, "the top level is not an object with \"teams\"").Text());
  for (const auto& [key, value] : document.items())
    if (!WritesName(key, "teams")) Fail(fileName, ShownText(key), "unknown key");
  const json* teamsField = Field(document, "teams");
  if (!teamsField) throw DataError(AboutFile(fileName, "no \"teams\" list").Text());
  const json& teams = *teamsField;
  if (!teams.is_array()) Fail(fileName, "teams", "is not a list");

  TableEdit edit;
  std::set<int> seenTeams;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    const std::string teamPath = "teams[" + std::to_string(t) + "]";
    const json& entry = teams[t];
    if (!entry.is_object()) Fail(fileName, teamPath, "is not an object");
    for (const auto& [key, value] : entry.items())
      if (!WritesName(key, "team") && !WritesName(key, "members"))
        Fail(fileName, teamPath + "." + ShownText(key), "unknown key");
    const json* name = Field(entry, "team");
    if (!name) Fail(fileName, teamPath, "no \"team\"");
    const int team = At(fileName, teamPath + ".team", [&] { return ParseTeam(WrittenText(*name)); });
    if (!seenTeams.insert(team).second) Fail(fileName, teamPath + ".team", TeamName(team) + " appears twice");
    const json* membersField = Field(entry, "members");
    if (!membersField) continue;
    const json& members = *membersField;
    if (!members.is_array()) Fail(fileName, teamPath + ".members", "is not a list");

    std::set<int> seenMembers;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::string memberPath = teamPath + ".members[" + std::to_string(m) + "]";
      const json& member = members[m];
      if (!member.is_object()) Fail(fileName, memberPath, "is not an object");
      const json* number = Field(member, "member");
      if (!number) Fail(fileName, memberPath, "no \"member\"");
      const int memberNumber = At(fileName, memberPath + ".member", [&] { return ParseMember(WrittenText(*number)); });
      if (!seenMembers.insert(memberNumber).second)
        Fail(fileName, memberPath + ".member", "member " + std::to_string(memberNumber) + " appears twice");
      std::set<int> seenStats;
      for (const auto& [key, value] : member.items()) {
        if (WritesName(key, "member")) continue;
        const int c = FindCharacteristic(key);
        const std::string statPath = memberPath + "." + ShownText(key);
        if (c < 0) Fail(fileName, statPath, "unknown key");
        if (!seenStats.insert(c).second) Fail(fileName, statPath, "appears twice");
        edit.push_back({team, memberNumber, c, ValueAt(value, fileName, statPath)});
      }
    }
  }
  return edit;
}

}  // namespace zelvano::cli
