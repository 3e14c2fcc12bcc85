#pragma once

// The command line's words for teams, members, stats and values, read from its inputs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "team_table_file.h"
#include "value_edit.h"

namespace zelvano::cli {

// The text in lower case (ASCII), for names and extensions given in any case.
std::string Lower(std::string text);

// Team index for a name in any case or a number 1 to 5; throws DataError naming the text.
int ParseTeam(std::string_view text);

// Member 1 to 5 from the project's integer syntax; throws DataError naming the text.
int ParseMember(std::string_view text);

// Characteristic for "hp", "speed", "power" or "defense" in any case; -1 when it is none.
int FindCharacteristic(std::string_view text);

// A value in 0 to 255 from the project's integer syntax; throws DataError naming the text.
std::uint8_t ParseValue(std::string_view text);

}  // namespace zelvano::cli
