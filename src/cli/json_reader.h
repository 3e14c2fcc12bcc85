#pragma once

// JSON text read in one pass, in time and memory linear in its size whatever it holds.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "cli/input_file.h"
#include "core/team_table.h"

namespace zelvano::cli {

// The children of a list or an object kept for the checks that follow: a team table has at
// most five of anything, so a sixth is always an error to report, and the rest are only parsed.
inline constexpr std::size_t kKeptChildren = kTeamCount + 1;
static_assert(kKeptChildren > kMembersPerTeam && kKeptChildren > 1 + kCharacteristicCount);

// A number that is no integer (a fraction, an exponent), kept as the input wrote it, since a team
// table only ever names it: in the document as binary data of this subtype, holding its text.
inline constexpr std::uint8_t kWrittenNumber = 1;

// The document in `input`, parsed as it comes, each list and object cut to its first
// kKeptChildren children, every number that is no integer as kWrittenNumber. Throws DataError
// "<name>: <path>: appears twice" for a key given twice in one object, "<name>: <path>: nested
// deeper than 16 levels", or "<name>:<line>:<column>: <reason>" for a syntax error (a NUL byte
// anywhere, after the document too, among them), the reason in our own words, quoting at most a
// cut of the input.
nlohmann::json ReadJson(InputText& input);

}  // namespace zelvano::cli
