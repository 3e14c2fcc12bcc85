/*
 * Ties each table format to its name, its file extension, its reader and its writer. A name or a
 * path is first turned into a TableFormat, and that value then selects the reader or writer to
 * call.
 */
#include "cli/table_format.h"

#include "cli/csv_format.h"
#include "cli/json_format.h"
#include "cli/text_format.h"

namespace zelvano::cli {

// The match is exact, so "CSV" gives nullopt here, while a path ending in ".CSV" is recognised
// because TableFormatOfPath lowers it first.
std::optional<TableFormat> TableFormatNamed(const std::string& name) {
  if (name == "text") return TableFormat::Text;
  if (name == "csv") return TableFormat::Csv;
  if (name == "json") return TableFormat::Json;
  return std::nullopt;
}

std::optional<TableFormat> TableFormatOfPath(const std::string& path) {
  const std::string name = Lower(path);
  if (name.ends_with(".txt")) return TableFormat::Text;
  if (name.ends_with(".csv")) return TableFormat::Csv;
  if (name.ends_with(".json")) return TableFormat::Json;
  return std::nullopt;
}

FormatFamily<TableFormat> TableFormats() {
  return {"format", {"text", "csv", "json"}, ".txt, .csv, .json", TableFormatNamed, TableFormatOfPath};
}

std::string WrittenTable(const TeamTable& table, TableFormat format) {
  switch (format) {
    case TableFormat::Csv:
      return WriteCsvTable(table);
    case TableFormat::Json:
      return WriteJsonTable(table);
    // Text leaves the switch for the return below, which also gives the function a result on every
    // path.
    case TableFormat::Text:
      break;
  }
  return WriteTextTable(table);
}

TableEdit ReadTableText(InputText& input, TableFormat format) {
  switch (format) {
    case TableFormat::Csv:
      return ReadCsvTable(input);
    case TableFormat::Json:
      return ReadJsonTable(input);
    case TableFormat::Text:
      break;
  }
  return ReadTextTable(input);
}

}  // namespace zelvano::cli
