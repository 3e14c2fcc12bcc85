#pragma once

// What every command that names a ROM shares: the path, its layout, and the refusal to work on a
// file that is not opened as a ROM as asked.

#include <string>

#include "core/editing_session.h"
#include "core/rom_admission.h"
#include "core/team_table_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

struct RomOptions {
  std::string rom;
  bool headerless = false;
  bool force = false;  // read and write at the usual offsets whatever the file is
  std::string member;  // the file to take out of an archive; empty to tell the ROM by its content

  RomLayout layout() const { return headerless ? RomLayout::Headerless : RomLayout::WithHeader; }

  // What the options ask of the file's layout, for the core's rule (rom_layout.h).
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

// Declares the ROM and --headerless on `command`, --force where the command reads or writes the
// records, and --member where it only reads them.
void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use, const RomArgument& argument = {});

// Declares --member, the file to take out of each archive among the command's ROMs.
void AddMemberOption(CLI::App& command, std::string& member);

// The command line's way to choose among the ROMs of an archive.
std::string MemberWayOut();

// The command line's way on from an archive named to a command that writes in place.
std::string InPlaceArchiveWayOut();

// What a command takes as its ROM: any file with --force, or for a command that works on the
// files' bytes alone (patch); otherwise what the core's rule admits (no file without the iNES
// signature unless --headerless, none with it and --headerless, no file of another kind).
Admission RomAdmission(const RomOptions& rom, RomUse use);

// The command line's ways out of the core's refusals, naming its flags.
LayoutWayOut CommandLineWayOut();

}  // namespace zelvano::cli
