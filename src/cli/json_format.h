#pragma once

// JSON: {"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": 90, ...}, ...]}, ...]}.
// On import any team, member or stat may be left out.

#include <string>
#include <string_view>

#include "cli/table_edit.h"

namespace zelvano::cli {

// All five teams in table order, values as JSON integers.
std::string WriteJsonTable(const TeamTable& table);

// The edits a JSON file asks for; throws DataError as "<fileName>: <path>: <reason>", or
// "<fileName>:<line>:<column>: <reason>" for a syntax error.
TableEdit ReadJsonTable(std::string_view text, const std::string& fileName);

}  // namespace zelvano::cli
