#include "rom_options.h"

#include <CLI/CLI.hpp>

#include "command_support.h"
#include "data_error.h"
#include "message_text.h"

namespace zelvano::cli {

void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use) {
  command.add_option("ROM", rom.rom, "The ROM image (.nes)")->required();
  auto* headerless = command.add_flag("--headerless", rom.headerless,
                                      "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  auto* force = command.add_flag("--force", rom.force,
                                 use == RomUse::Write ? "Write at the usual offsets whatever the file is"
                                                      : "Read at the usual offsets whatever the file is");
  headerless->excludes(force);
}

TeamTable ReadTable(const RomOptions& rom) {
  try {
    return rom.file().ReadTable();
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  }
}

void RequireRom(const RomOptions& rom) {
  const LayoutWayOut wayOut{
      "If it is a dump without its 16-byte header, give --headerless; --force reads it at the usual offsets anyway",
      "Leave out --headerless"};
  try {
    AdmittedRom(rom.rom, rom.request(), wayOut);
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const NotAdmittedError& error) {
    throw DataError(WithFinalPeriod(error.what()));
  }
}

}  // namespace zelvano::cli
