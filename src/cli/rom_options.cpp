#include "rom_options.h"

#include <CLI/CLI.hpp>

#include "data_error.h"
#include "message_text.h"

namespace zelvano::cli {

void AddRomOptions(CLI::App& command, RomOptions& rom, RomUse use, const RomArgument& argument) {
  command.add_option(argument.name, rom.rom, argument.description)->required();
  const bool two = use == RomUse::Compare || use == RomUse::Patch;
  auto* headerless =
      command.add_flag("--headerless", rom.headerless,
                       two ? "Both files are dumps without the 16-byte iNES header"
                           : "The file is a dump without its 16-byte iNES header: every offset is 16 less");
  if (use == RomUse::Patch) return;
  auto* force = command.add_flag("--force", rom.force,
                                 use == RomUse::Write     ? "Write at the usual offsets whatever the file is"
                                 : use == RomUse::Compare ? "Read both at the usual offsets whatever they are"
                                                          : "Read at the usual offsets whatever the file is");
  headerless->excludes(force);
}

TeamTableFile AdmittedRom(const RomOptions& rom, Host& host) {
  const LayoutWayOut wayOut{
      "If it is a dump without its 16-byte header, give --headerless; --force reads it at the usual offsets anyway",
      "Leave out --headerless"};
  try {
    return zelvano::AdmittedRom(rom.rom, rom.request(), wayOut, host);
  } catch (const NotAdmittedError& error) {
    throw DataError(WithFinalPeriod(error.what()));
  }
}

}  // namespace zelvano::cli
