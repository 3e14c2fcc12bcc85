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

int DiffCommand::RunOnRom(const TeamTableFile& rom, StandardStream& out, Host& host) const {
  // The second ROM is admitted by the first one's options, as the first was.
  RomOptions other = this->rom();
  other.rom = other_;
  const TeamTableFile second = AdmittedRom(other, host);
  const TeamTable first = rom.ReadTable();
  const std::vector<std::string> changes = DescribeChanges(first, second.ReadTable());
  for (const std::string& line : changes) out.Write(line + "\n");
  return changes.empty() ? 0 : 1;
}

}  // namespace zelvano::cli
