/*
 * Declares the ROM options that commands share, and turns what was parsed into an admission rule
 * and the wording of refusals. CLI11 writes into the RomOptions passed in while it parses, so that
 * object must outlive the command, and RomAdmission means something only afterwards.
 */
#include "cli/rom_options.h"

#include <CLI/CLI.hpp>

namespace zelvano::cli {

void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use, const RomArgument& argument) {
  command.add_option(argument.name, rom.rom, argument.description)->required();
  const bool two = use == RomUse::Compare || use == RomUse::Patch;
  auto* headerless =
      command.add_flag("--headerless", rom.headerless,
                       two ? "Both files are dumps without the 16-byte iNES header"
                           : "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  if (use != RomUse::Write) AddMemberOption(command, rom.member);
  // Patch admits any file already, so it needs no --force, and --headerless has nothing to
  // exclude.
  if (use == RomUse::Patch) return;
  auto* force = command.add_flag("--force", rom.force,
                                 use == RomUse::Write     ? "Write at the usual offsets whatever the file is"
                                 : use == RomUse::Compare ? "Read both at the usual offsets whatever they are"
                                                          : "Read at the usual offsets whatever the file is");
  // With both set, request() would answer Forced while layout() still answered Headerless; parsing
  // refuses the pair.
  headerless->excludes(force);
}

void AddMemberOption(CLI::App& command, std::string& member) {
  command
      .add_option("--member", member,
                  "In a ZIP archive, the file to take as the ROM, by its name (else the one with an iNES header)")
      ->type_name("NAME");
}

std::string MemberWayOut() { return "--member NAME picks one"; }

std::string InPlaceArchiveWayOut() { return "take the .nes out of it first"; }

Admission RomAdmission(const RomOptions& rom, RomUse use) {
  return use == RomUse::Patch || rom.force ? Admission::AnyFile : Admission::InesSignature;
}

// Leaves archiveInPlace unset; RomCommand::Run fills it in for a command that writes.
LayoutWayOut CommandLineWayOut() {
  return {"If it is a dump without its 16-byte header, give --headerless; --force reads it at the usual offsets anyway",
          "Leave out --headerless"};
}

}  // namespace zelvano::cli
