#pragma once

// The command line's words for teams, members, stats and values, read from its inputs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/team_table_file.h"
#include "core/value_edit.h"

namespace zelvano::cli {

// The text in lower case (ASCII): an extension given in any case, a name as a person types it.
std::string Lower(std::string text);

// Each reads a text by the core's one rule for every input (value_conversion.h: blanks around
// it ignored, names in any case, numbers in the integer syntax) and throws DataError naming it.

// Team index for a name or a number 1 to 5.
int ParseTeam(std::string_view text);

// Member 1 to 5.
int ParseMember(std::string_view text);

// Characteristic for "hp", "speed", "power" or "defense"; -1 when it is none (no throw).
int FindCharacteristic(std::string_view text);

// A value in 0 to 255.
std::uint8_t ParseValue(std::string_view text);

}  // namespace zelvano::cli
