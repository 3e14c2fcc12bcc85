#include "diff_command.h"

#include <CLI/CLI.hpp>

#include "standard_stream.h"
#include "table_edit.h"

namespace zelvano::cli {

DiffCommand::DiffCommand(CLI::App& program)
    : RomCommand(program, "diff", "List each team value that differs between two ROMs", RomUse::Compare,
                 {"ROM_A", "The first ROM"}) {
  parser().add_option("ROM_B", other_, "The second ROM")->required();
  parser().footer(
      "Exit status: 0 when the records are the same, 1 when they differ, 2 on trouble.\n\n"
      "Example:\n  zelvano-teams diff game.nes edited.nes\n");
}

int DiffCommand::RunOnRom(const EditingSession& session, StandardStream& out, Host& host) const {
  const TeamTableFile& rom = session.file();
  // The second ROM is taken under the first one's options, as the first was.
  RomOptions other = this->rom();
  other.rom = other_;
  const EditingSession second(other.file(host), RomAdmission(other, RomUse::Compare), CommandLineWayOut());
  const TeamTable first = rom.ReadTable();
  const std::vector<ValueChange> changes = ChangedValues(first, second.file().ReadTable());
  for (const ValueChange& change : changes) out.Write(ChangeText(change) + "\n");
  return changes.empty() ? 0 : 1;
}

}  // namespace zelvano::cli
