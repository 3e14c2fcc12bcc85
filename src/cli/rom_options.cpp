#include "rom_options.h"

#include <CLI/CLI.hpp>

#include "data_error.h"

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

void RequireRomToWrite(const RomOptions& rom, Host& host) {
  if (rom.headerless || rom.force) return;
  if (!rom.file(host).HasInesSignature())
    throw DataError(rom.rom + " does not look like an NES ROM (no iNES header); --headerless or --force");
}

}  // namespace zelvano::cli
