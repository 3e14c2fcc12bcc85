#pragma once

// The three formats a team table is exported and imported in, and how a file's name tells one.

#include <optional>
#include <string>

#include "table_edit.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

enum class TableFormat { Text, Csv, Json };

// Declares --format (text, csv or json) on `command`.
void AddTableFormatOption(CLI::App& command, std::string& format, const std::string& description);

// The format --format names ("text", "csv", "json"), if any.
std::optional<TableFormat> TableFormatNamed(const std::string& name);

// The format a file's extension tells (.txt, .csv, .json), if any.
std::optional<TableFormat> TableFormatOfPath(const std::string& path);

// All five teams written in `format`.
std::string WrittenTable(const TeamTable& table, TableFormat format);

// The edits `text` asks for; errors name the input as `name`.
TableEdit ReadTableText(std::string_view text, TableFormat format, const std::string& name);

}  // namespace zelvano::cli
