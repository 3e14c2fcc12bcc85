#include "team_table.h"

#include "int_parser.h"

namespace zelvano {

const std::array<std::string, kTeamCount> TeamOffsets = {"$1ac85", "$1ac99", "$1acad", "$1acc1", "$1acd5"};

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it too.
std::int64_t TeamOffset(int index) { return StrToInt(TeamOffsets.at(static_cast<std::size_t>(index))); }

}  // namespace zelvano
