#include "diff_command.h"

#include <CLI/CLI.hpp>

#include "standard_stream.h"
#include "table_edit.h"

namespace zelvano::cli {

DiffCommand::DiffCommand(CLI::App& program)
    : Command(program, "diff", "List each team value that differs between two ROMs") {
  parser().add_option("ROM_A", rom_.rom, "The first ROM")->required();
  parser().add_option("ROM_B", other_, "The second ROM")->required();
  auto* headerless =
      parser().add_flag("--headerless", rom_.headerless, "Both files are dumps without the 16-byte iNES header");
  headerless->excludes(parser().add_flag("--force", rom_.force, "Read both at the usual offsets whatever they are"));
  parser().footer(
      "Exit status: 0 when the records are the same, 1 when they differ, 2 on trouble.\n\n"
      "Example:\n  zelvano-teams diff game.nes edited.nes\n");
}

int DiffCommand::Run(StandardStream& out) const {
  RomOptions other = rom_;
  other.rom = other_;
  RequireRom(rom_);
  RequireRom(other);
  const std::vector<std::string> changes = DescribeChanges(ReadTable(rom_), ReadTable(other));
  for (const std::string& line : changes) out.Write(line + "\n");
  return changes.empty() ? 0 : 1;
}

}  // namespace zelvano::cli
