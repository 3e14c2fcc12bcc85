#include "table_format.h"

#include <CLI/CLI.hpp>

#include "csv_format.h"
#include "json_format.h"
#include "text_format.h"

namespace zelvano::cli {

void AddTableFormatOption(CLI::App& command, std::string& format, const std::string& description) {
  command.add_option("--format", format, description)
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "csv", "json"}));
}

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

std::string WrittenTable(const TeamTable& table, TableFormat format) {
  switch (format) {
    case TableFormat::Csv:
      return WriteCsvTable(table);
    case TableFormat::Json:
      return WriteJsonTable(table);
    case TableFormat::Text:
      break;
  }
  return WriteTextTable(table);
}

TableEdit ReadTableText(std::string_view text, TableFormat format, const std::string& name) {
  switch (format) {
    case TableFormat::Csv:
      return ReadCsvTable(text, name);
    case TableFormat::Json:
      return ReadJsonTable(text, name);
    case TableFormat::Text:
      break;
  }
  return ReadTextTable(text, name);
}

}  // namespace zelvano::cli
