/*
 * Turns a text, CSV or JSON table into edits and hands them to the ROM. The constructor only
 * declares options; once they are parsed, RunOnRom checks the target, settles the format, reads
 * the whole input and writes, in that order.
 */
#include "cli/import_command.h"

#include <CLI/CLI.hpp>

#include <vector>

#include "cli/input_file.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

ImportCommand::ImportCommand(CLI::App& command)
    : RomCommand(command, "Put the values a text, CSV or JSON file names into the ROM", RomUse::Write),
      format_(parser(), "text, csv or json, when FILE's extension does not say"),
      change_(parser(), overwrite()) {
  // CLI11 keeps a reference to file_ and fills it while parsing, so this object has to outlive the
  // parse.
  parser()
      .add_option("FILE", file_,
                  "Values to put in ('-' is standard input); teams, members and stats it leaves out stay")
      ->required();
  parser().footer(
      "FILE may name any teams, members and stats; the rest stay as they are. The whole file is\n"
      "checked first: when anything in it is wrong, nothing is written. Values must lie in " +
      ValueRangeText() +
      ".\n"
      "In text files '-' leaves a value as it is. A file over 16 MiB is refused unread.\n"
      "FILE is UTF-8, or UTF-16 after its byte-order mark (as spreadsheets save \"Unicode text\"); a CSV\n"
      "file separates its columns by commas. FILE may be a pipe or a device too (<(...), /dev/stdin).\n"
      "Blanks around a name or a number are ignored and names are read in any case, in every format.\n");
}

std::vector<std::string> ImportCommand::Inputs() const {
  std::vector<std::string> inputs = RomCommand::Inputs();
  if (file_ != "-") inputs.push_back(file_);
  return inputs;
}

int ImportCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream&, RomFiles& host) const {
  // Comes before the input is opened: if it throws, nothing has been taken from a pipe or standard
  // input.
  change_.RequireWritable(Inputs(), host);
  const TableFormat format = format_.Required(file_, InputName(file_));
  // The edit is complete before Write starts, so a DataError in the last row leaves before the ROM
  // is touched.
  const TableEdit edit = ReadTableText(*OpenInput(file_, host), format);
  change_.Write(session, edit, out, host);
  return 0;
}

}  // namespace zelvano::cli
