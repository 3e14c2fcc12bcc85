#pragma once

// JSON: {"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": 90, ...}, ...]}, ...]}.
// On import any team, member or stat may be left out.

#include <string>
#include <string_view>

#include "cli/input_file.h"
#include "cli/table_edit.h"

namespace zelvano::cli {

// All five teams in table order, values as JSON integers.
std::string WriteJsonTable(const TeamTable& table);

// The edits a JSON file asks for, its syntax checked as it comes; throws DataError as
// "<name>: <path>: <reason>", or "<name>:<line>:<column>: <reason>" for a syntax error.
TableEdit ReadJsonTable(InputText& input);

// The same, of the whole text `text` of the file `fileName`.
TableEdit ReadJsonTable(std::string_view text, const std::string& fileName);

}  // namespace zelvano::cli
