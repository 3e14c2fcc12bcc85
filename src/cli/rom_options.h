#pragma once

// What every command that names a ROM shares: the path, its layout, and the refusal to work on a
// file that is not opened as a ROM as asked.

#include <string>

#include "rom_admission.h"
#include "team_table_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

struct RomOptions {
  std::string rom;
  bool headerless = false;
  bool force = false;  // read and write at the usual offsets whatever the file is

  RomLayout layout() const { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }

  // What the file is asked to be opened as.
  LayoutRequest request() const {
    return force ? LayoutRequest::Forced : headerless ? LayoutRequest::Headerless : LayoutRequest::Usual;
  }

  // The team records of the ROM the options name, reached through `host`.
  TeamTableFile file(Host& host) const { return TeamTableFile(rom, layout(), host); }
};

// Read: the command reads one ROM's records. Write: it writes them. Compare: it reads two of one
// layout, the first declared here and the second by the command. Patch: it works on two files'
// bytes, whose layout only says where the records lie, so neither is admitted as a ROM.
enum class RomUse { Read, Write, Compare, Patch };

// How a command's help names its (first) ROM.
struct RomArgument {
  std::string name = "ROM";
  std::string description = "The ROM image (.nes)";
};

// Declares the ROM and --headerless on `command`, and --force where the command reads or writes
// the records.
void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use, const RomArgument& argument = {});

// The team records of the ROM the options name, reached through `host`, in the layout the core's
// rule gives it; refuses, before anything else is checked, a file that is not opened as a ROM as
// the options ask (no iNES signature, a signature with --headerless, another kind of file).
TeamTableFile AdmittedRom(const RomOptions& rom, Host& host);

}  // namespace zelvano::cli
