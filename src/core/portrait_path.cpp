#include "core/portrait_path.h"

#include <cstddef>

#include "core/team_table.h"

namespace zelvano {

std::string PortraitFolder(int team) {
  std::string folder(kTeamNames.at(static_cast<std::size_t>(team)));
  // ASCII only, so that no locale can change a folder's name.
  for (char& c : folder)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folder;
}

std::string PortraitPath(int team, int member) { return PortraitFolder(team) + "/0" + std::to_string(member) + ".bmp"; }

}  // namespace zelvano
