#include "export_command.h"

#include <CLI/CLI.hpp>

#include "command_support.h"
#include "csv_format.h"
#include "table_format.h"

namespace zelvano::cli {

ExportCommand::ExportCommand(CLI::App& program)
    : Command(program, "export", "Write all five teams as text, CSV or JSON") {
  AddRomOptions(parser(), rom_, RomUse::Read);
  AddTableFormatOption(parser(), format_, "text (the default), csv or json; else from --output's extension");
  auto* output = parser().add_option("--output", output_,
                                     "Write to this file instead of standard output ('-' is standard output)");
  parser().add_flag("--overwrite", overwrite_, "Replace an existing --output file")->needs(output);
  parser().footer("Formats: text (aligned, a member a line, '#' comments), csv (a header\n" + CsvHeader() +
                  ", then a row a member), json ({\"teams\": [...]}).\n"
                  "An existing regular --output file is kept (an edited table is not lost to a new export)\n"
                  "unless --overwrite is given; a device, a FIFO or /dev/stdout is written into.\n\n"
                  "Example:\n  zelvano-teams export game.nes --output teams.json\n");
}

int ExportCommand::Run(StandardStream& out) const {
  RequireRom(rom_);
  TableFormat format = TableFormat::Text;
  if (!format_.empty())
    format = *TableFormatNamed(format_);
  else if (!output_.empty())
    format = TableFormatOfPath(output_).value_or(TableFormat::Text);
  if (!output_.empty() && output_ != "-") RequireNewOutput(output_, overwrite_, {rom_.rom});
  const std::string text = WrittenTable(ReadTable(rom_), format);
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  WriteOutput(output_.empty() ? "-" : output_, bytes, overwrite_, out);
  return 0;
}

}  // namespace zelvano::cli
