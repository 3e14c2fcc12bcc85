#include "json_format.h"

#include <nlohmann/json.hpp>

#include <set>

#include "data_error.h"
#include "json_reader.h"
#include "message_text.h"
#include "shown_text.h"
#include "value_conversion.h"
#include "vocabulary_text.h"

namespace zelvano::cli {

namespace {

using nlohmann::json;

// A value as a message may repeat it.
std::string Shown(const json& value) { return ShownText(value.dump()); }

[[noreturn]] void Fail(const std::string& fileName, const std::string& path, const std::string& reason) {
  throw DataError(fileName + ": " + path + ": " + reason);
}

std::uint8_t ValueAt(const json& value, const std::string& fileName, const std::string& path) {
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
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const json document = ReadJson(text, fileName);
  if (!document.is_object()) throw DataError(fileName + ": the top level is not an object with \"teams\"");
  for (const auto& [key, value] : document.items())
    if (key != "teams") Fail(fileName, ShownText(key), "unknown key");
  if (!document.contains("teams")) throw DataError(fileName + ": no \"teams\" list");
  const json& teams = document["teams"];
  if (!teams.is_array()) Fail(fileName, "teams", "is not a list");

  TableEdit edit;
  std::set<int> seenTeams;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    const std::string teamPath = "teams[" + std::to_string(t) + "]";
    const json& entry = teams[t];
    if (!entry.is_object()) Fail(fileName, teamPath, "is not an object");
    for (const auto& [key, value] : entry.items())
      if (key != "team" && key != "members") Fail(fileName, teamPath + "." + ShownText(key), "unknown key");
    if (!entry.contains("team")) Fail(fileName, teamPath, "no \"team\"");
    if (!entry["team"].is_string()) Fail(fileName, teamPath + ".team", Shown(entry["team"]) + " is not a team name");
    int team = 0;
    try {
      team = ParseTeam(entry["team"].get<std::string>());
    } catch (const DataError& error) {
      Fail(fileName, teamPath + ".team", error.what());
    }
    if (!seenTeams.insert(team).second) Fail(fileName, teamPath + ".team", TeamName(team) + " appears twice");
    if (!entry.contains("members")) continue;
    const json& members = entry["members"];
    if (!members.is_array()) Fail(fileName, teamPath + ".members", "is not a list");

    std::set<int> seenMembers;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const std::string memberPath = teamPath + ".members[" + std::to_string(m) + "]";
      const json& member = members[m];
      if (!member.is_object()) Fail(fileName, memberPath, "is not an object");
      if (!member.contains("member")) Fail(fileName, memberPath, "no \"member\"");
      const json& number = member["member"];
      if (!number.is_number_integer() || number.get<std::int64_t>() < 1 || number.get<std::int64_t>() > kMembersPerTeam)
        Fail(fileName, memberPath + ".member", Shown(number) + " is not a member (" + MemberNumberText() + ")");
      const int memberNumber = number.get<int>();
      if (!seenMembers.insert(memberNumber).second)
        Fail(fileName, memberPath + ".member", "member " + std::to_string(memberNumber) + " appears twice");
      std::set<int> seenStats;
      for (const auto& [key, value] : member.items()) {
        if (key == "member") continue;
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
