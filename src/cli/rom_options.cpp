#include "rom_options.h"

#include <CLI/CLI.hpp>

#include "command_support.h"
#include "data_error.h"

namespace zelvano::cli {

void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use) {
  command.add_option("ROM", rom.rom, "The ROM image (.nes)")->required();
  auto* headerless = command.add_flag("--headerless", rom.headerless,
                                      "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  if (use == RomUse::Write) {
    auto* force = command.add_flag("--force", rom.force, "Write at the usual offsets even without an iNES header");
    headerless->excludes(force);
  }
}

TeamTable ReadTable(const RomOptions& rom, Host& host) {
  try {
    return rom.file(host).ReadTable();
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
}

void RequireRomToWrite(const RomOptions& rom, Host& host) {
  if (rom.headerless || rom.force) return;
  bool signed_ = false;
  try {
    signed_ = rom.file(host).HasInesSignature();
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
  if (!signed_) throw DataError(rom.rom + " does not look like an NES ROM (no iNES header); --headerless or --force");
}

}  // namespace zelvano::cli
