#include "json_format.h"

#include <nlohmann/json.hpp>

#include <array>
#include <set>
#include <vector>

#include "data_error.h"
#include "message_text.h"
#include "value_conversion.h"

namespace zelvano::cli {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, kCharacteristicCount> kJsonKeys = {"hp", "speed", "power", "defense"};

// Where a parse stands, for naming a duplicate key by its path.
struct Frame {
  bool array = false;
  int index = -1;
  std::string key;
  std::set<std::string> keys;
};

std::string PathOf(const std::vector<Frame>& frames) {
  std::string path;
  for (const Frame& frame : frames) {
    if (frame.array) {
      if (frame.index >= 0) path += "[" + std::to_string(frame.index) + "]";
    } else if (!frame.key.empty()) {
      path += (path.empty() ? "" : ".") + frame.key;
    }
  }
  return path;
}

std::string LineAndColumn(std::string_view text, std::size_t byte) {
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return std::to_string(line) + ":" + std::to_string(byte - lineStart);
}

// nlohmann's text after its own prefix and position, e.g. "syntax error while parsing value ...".
std::string Reason(const json::parse_error& error) {
  std::string what = error.what();
  const std::size_t at = what.find(": ");
  return at == std::string::npos ? what : what.substr(at + 2);
}

json Parse(std::string_view text, const std::string& fileName) {
  std::vector<Frame> frames;
  std::string duplicate;
  // Marks that an element of the innermost array has begun.
  const auto nextElement = [&] {
    if (!frames.empty() && frames.back().array) ++frames.back().index;
  };
  const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        nextElement();
        frames.push_back(Frame{});
        break;
      case json::parse_event_t::array_start:
        nextElement();
        frames.push_back(Frame{true, -1, {}, {}});
        break;
      case json::parse_event_t::key: {
        Frame& frame = frames.back();
        frame.key = parsed.get<std::string>();
        if (!frame.keys.insert(frame.key).second && duplicate.empty())
          duplicate = PathOf(frames) + ": appears twice";
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end: frames.pop_back(); break;
      case json::parse_event_t::value:
        if (!frames.empty() && frames.back().array) nextElement();
        break;
    }
    return true;
  };
  try {
    json document = json::parse(text.begin(), text.end(), watch);
    if (!duplicate.empty()) throw DataError(fileName + ": " + duplicate);
    return document;
  } catch (const json::parse_error& error) {
    throw DataError(fileName + ":" + LineAndColumn(text, error.byte) + ": " + Reason(error));
  }
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& path, const std::string& reason) {
  throw DataError(fileName + ": " + path + ": " + reason);
}

std::uint8_t ValueAt(const json& value, const std::string& fileName, const std::string& path) {
  if (!value.is_number_integer()) Fail(fileName, path, value.dump() + " is not an integer");
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxValue))
    Fail(fileName, path, NotAValueText(value.dump()));
  try {
    return CheckedValue(value.get<std::int64_t>(), value.dump());
  } catch (const ValueRangeError& error) {
    Fail(fileName, path, error.what());
  }
}

}  // namespace

std::string WriteJsonTable(const TeamTable& table) {
  // Written by hand so that the keys keep the pinned order: team before members, member first.
  std::string out = "{\n  \"teams\": [\n";
  for (int team = 0; team < kTeamCount; ++team) {
    out += "    {\"team\": " + json(kTeamNames[static_cast<std::size_t>(team)]).dump() + ", \"members\": [\n";
    for (int member = 1; member <= kMembersPerTeam; ++member) {
      out += "      {\"member\": " + std::to_string(member);
      for (int c = 0; c < kCharacteristicCount; ++c)
        out += ", \"" + std::string(kJsonKeys[static_cast<std::size_t>(c)]) + "\": " +
               std::to_string(ValueOf(table, team, member, c));
      out += member < kMembersPerTeam ? "},\n" : "}\n";
    }
    out += team + 1 < kTeamCount ? "    ]},\n" : "    ]}\n";
  }
  return out + "  ]\n}\n";
}

TableEdit ReadJsonTable(std::string_view text, const std::string& fileName) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const json document = Parse(text, fileName);
  if (!document.is_object()) throw DataError(fileName + ": the top level is not an object with \"teams\"");
  for (const auto& [key, value] : document.items())
    if (key != "teams") Fail(fileName, key, "unknown key");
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
      if (key != "team" && key != "members") Fail(fileName, teamPath + "." + key, "unknown key");
    if (!entry.contains("team")) Fail(fileName, teamPath, "no \"team\"");
    if (!entry["team"].is_string()) Fail(fileName, teamPath + ".team", entry["team"].dump() + " is not a team name");
    int team = 0;
    try {
      team = ParseTeam(entry["team"].get<std::string>());
    } catch (const DataError& error) {
      Fail(fileName, teamPath + ".team", error.what());
    }
    if (!seenTeams.insert(team).second)
      Fail(fileName, teamPath + ".team", std::string(kTeamNames[static_cast<std::size_t>(team)]) + " appears twice");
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
        Fail(fileName, memberPath + ".member", number.dump() + " is not a member (1 to 5)");
      const int memberNumber = number.get<int>();
      if (!seenMembers.insert(memberNumber).second)
        Fail(fileName, memberPath + ".member", "member " + std::to_string(memberNumber) + " appears twice");
      std::set<int> seenStats;
      for (const auto& [key, value] : member.items()) {
        if (key == "member") continue;
        const int c = FindCharacteristic(key);
        if (c < 0) Fail(fileName, memberPath + "." + key, "unknown key");
        if (!seenStats.insert(c).second) Fail(fileName, memberPath + "." + key, "appears twice");
        edit.push_back({team, memberNumber, c, ValueAt(value, fileName, memberPath + "." + key)});
      }
    }
  }
  return edit;
}

}  // namespace zelvano::cli
