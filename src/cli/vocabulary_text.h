#pragma once

// The core's team and stat names as the command line writes them: in its help, its messages,
// and the CSV and JSON keys.

#include <string>
#include <string_view>

namespace zelvano::cli {

// Team `team`'s name as the table has it: "Reihou".
std::string TeamName(int team);

// "Nekketsu, Hanazono, Reihou, Rengou, Oklahoma", in table order.
std::string TeamNameList();

// Team `team`'s name in lower case, as a person types it: "reihou".
std::string TeamWord(int team);

// Stat `c`'s key in files and on the command line: "hp", "speed", "power", "defense".
std::string StatKey(int c);

// Every stat key, the last joined by `lastJoin`: "hp, speed, power or defense".
std::string StatKeyList(std::string_view lastJoin);

}  // namespace zelvano::cli
