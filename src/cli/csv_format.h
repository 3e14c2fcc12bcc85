#pragma once

// CSV: a header "team,member,hp,speed,power,defense", then a row a member. On import the header
// may name its columns in any order and leave any stat column out.

#include <string>
#include <string_view>

#include "cli/input_file.h"
#include "cli/table_edit.h"

namespace zelvano::cli {

// "team,member,hp,speed,power,defense": the columns export writes, in that order.
std::string CsvHeader();

// The header and 25 rows, CRLF-free, in table order.
std::string WriteCsvTable(const TeamTable& table);

// The edits a CSV file asks for, each row read as soon as it has come; throws DataError as
// "<name>:<line>: <reason>".
TableEdit ReadCsvTable(InputText& input);

// The same, of the whole text `text` of the file `fileName`.
TableEdit ReadCsvTable(std::string_view text, const std::string& fileName);

}  // namespace zelvano::cli
