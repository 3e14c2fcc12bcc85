#pragma once

// What every command that names a ROM shares: the path, its layout, and the refusal to write a
// file that does not look like a ROM.

#include <string>

#include "editing_session.h"
#include "team_table_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

struct RomOptions {
  std::string rom;
  bool headerless = false;
  bool force = false;  // write at the usual offsets although the file has no iNES signature

  RomLayout layout() const { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }

  // The team records of the ROM the options name, reached through `host`.
  TeamTableFile file(Host& host) const { return TeamTableFile(rom, layout(), host); }
};

// Read: the command reads one ROM. Write: it writes one. Compare: it reads two of one layout,
// the first declared here and the second by the command.
enum class RomUse { Read, Write, Compare };

// How a command's help names its (first) ROM.
struct RomArgument {
  std::string name = "ROM";
  std::string description = "The ROM image (.nes)";
};

// Declares the ROM and --headerless on `command`, and --force where the command writes the ROM.
void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use, const RomArgument& argument = {});

// What a command takes as its ROM: a writing command refuses a file without the iNES signature
// unless it is told the file is a dump without one or --force; a reading command takes any file.
Admission RomAdmission(const RomOptions& rom, RomUse use);

// The command line's refusal of a file without the iNES signature, naming its way out.
std::string NoInesHeaderRefusal(const RomOptions& rom);

}  // namespace zelvano::cli
