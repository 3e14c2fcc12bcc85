/*
 * Writes a ROM's team table in one of three formats, to a file or to standard output. The format
 * is settled and the output checked before any text is made.
 */
#include "cli/export_command.h"

#include <CLI/CLI.hpp>

#include "cli/csv_format.h"
#include "cli/standard_stream.h"

namespace zelvano::cli {

// The base is built first, so its parser and overwrite flag are ready for the two option members.
ExportCommand::ExportCommand(CLI::App& command)
    : RomCommand(command, "Write all five teams as text, CSV or JSON", RomUse::Read),
      format_(parser(), "text (the default), csv or json; else from --output's extension"),
      output_(parser(), overwrite(), "--output",
              "Write to this file instead of standard output ('-' is standard output)", "an existing --output file") {
  output_.option()->type_name("FILE");
  parser().footer("Formats: text (aligned, a member a line, '#' comments), csv (a header\n" + CsvHeader() +
                  ", then a row a member), json ({\"teams\": [...]}).\n"
                  "An existing regular --output file is kept (an edited table is not lost to a new export)\n"
                  "unless --overwrite is given; a device, a FIFO or /dev/stdout is written into.\n");
}

int ExportCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream&, RomFiles& host) const {
  // --format wins, then the output's extension, then text.
  const TableFormat format = format_.Of(output_.path()).value_or(TableFormat::Text);
  // The ROM is passed as an input so that the output cannot be the file being read.
  output_.RequireWritable(Inputs(), host);
  const std::string text = WrittenTable(session.TableAsOpened(), format);
  // A view into text, which must outlive the write.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (output_.given())
    output_.Write(bytes, out, host);
  else
    out.Write(bytes);
  return 0;
}

}  // namespace zelvano::cli
