#pragma once

// The three formats a team table is exported and imported in, and how a file's name tells one.

#include <optional>
#include <string>

#include "cli/format_option.h"
#include "cli/input_file.h"
#include "cli/table_edit.h"

namespace zelvano::cli {

enum class TableFormat { Text, Csv, Json };

// The format --format names ("text", "csv", "json"), if any.
std::optional<TableFormat> TableFormatNamed(const std::string& name);

// The format a file's extension tells (.txt, .csv, .json), if any.
std::optional<TableFormat> TableFormatOfPath(const std::string& path);

// text, csv and json, told by .txt, .csv and .json.
FormatFamily<TableFormat> TableFormats();

// --format text|csv|json on a command.
class TableFormatOption : public FormatOption<TableFormat> {
public:
  TableFormatOption(CLI::App& command, const std::string& description)
      : FormatOption(command, TableFormats(), description) {}
};

// All five teams written in `format`.
std::string WrittenTable(const TeamTable& table, TableFormat format);

// The edits `input` asks for, read in `format` as it comes; errors name the input as it does.
TableEdit ReadTableText(InputText& input, TableFormat format);

}  // namespace zelvano::cli
