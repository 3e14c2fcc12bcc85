#include "rom_options.h"

#include <CLI/CLI.hpp>

namespace zelvano::cli {

void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use, const RomArgument& argument) {
  command.add_option(argument.name, rom.rom, argument.description)->required();
  auto* headerless = command.add_flag(
      "--headerless", rom.headerless,
      use == RomUse::Compare ? "Both files are dumps without the 16-byte iNES header"
                             : "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  if (use == RomUse::Write) {
    auto* force = command.add_flag("--force", rom.force, "Write at the usual offsets even without an iNES header");
    headerless->excludes(force);
  }
}

Admission RomAdmission(const RomOptions& rom, RomUse use) {
  return use == RomUse::Write && !rom.force ? Admission::InesSignature : Admission::AnyFile;
}

std::string NoInesHeaderRefusal(const RomOptions& rom) {
  return rom.rom + " does not look like an NES ROM (no iNES header); --headerless or --force";
}

}  // namespace zelvano::cli
