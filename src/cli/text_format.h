#pragma once

// The text format: one line a member, aligned for people, "#" starting a comment.
//
//   # team    member   HP  SPEED  POWER  DEFENSE
//   Nekketsu        1   90     35     48       37
//
// On import a value of "-" leaves that stat as it is, and any member may be left out.

#include <string>
#include <string_view>

#include "cli/input_file.h"
#include "cli/table_edit.h"

namespace zelvano::cli {

// All five teams, a member a line, in table order.
std::string WriteTextTable(const TeamTable& table);

// The edits a text file asks for, each line read as soon as it has come; throws DataError as
// "<name>:<line>: <reason>".
TableEdit ReadTextTable(InputText& input);

// The same, of the whole text `text` of the file `fileName`.
TableEdit ReadTextTable(std::string_view text, const std::string& fileName);

}  // namespace zelvano::cli
