#pragma once

// The core's team and stat names as the command line writes them: in its help, its messages,
// and the CSV and JSON keys.

#include <string>
#include <string_view>

namespace zelvano::cli {

// "0 to 255": the range of every value.
std::string ValueRangeText();

// "1 to 5": the numbers of the teams, and of a team's members.
std::string TeamNumberText();
std::string MemberNumberText();

// Team `team`'s name as the table has it: "Reihou".
std::string TeamName(int team);

// "Nekketsu, Hanazono, Reihou, Rengou, Oklahoma", in table order.
std::string TeamNameList();

// Team `team`'s name in lower case, as a person types it: "reihou".
std::string TeamWord(int team);

// Stat `c`'s key in files and on the command line: "hp", "speed", "power", "defense".
std::string StatKey(int c);

// "HP SPEED POWER DEFENSE": the stats' names in record order, as the tables head their columns.
std::string StatNameRow();

// Every stat key, the last joined by `lastJoin`: "hp, speed, power or defense".
std::string StatKeyList(std::string_view lastJoin);

}  // namespace zelvano::cli
