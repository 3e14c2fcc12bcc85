#pragma once

#include <string>

#include "core/team_table_file.h"

namespace zelvano::cli {

// One team as a small aligned table under its name, for people to read.
std::string ShowTeam(const TeamTable& table, int team);

}  // namespace zelvano::cli
