#pragma once

// Where a member's portrait lies among the portraits: one folder a team, named by the team in
// lower case, and 01.bmp to 05.bmp in it. The window reads them there and the build draws them
// there.

#include <string>

namespace zelvano {

// The team's folder, "nekketsu" for team 0.
std::string PortraitFolder(int team);

// Member `member`'s portrait (1 to 5) of team `team`, relative to the portraits' folder:
// "nekketsu/01.bmp".
std::string PortraitPath(int team, int member);

}  // namespace zelvano
