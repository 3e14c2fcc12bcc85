#include "cli/rom_command.h"

namespace zelvano::cli {

RomCommand::RomCommand(CLI::App& command, const std::string& description, RomUse use, const RomArgument& argument)
    : Command(command, description), use_(use) {
  AddRomOptions(parser(), rom_, use, argument);
}

int RomCommand::Run(StandardStream& out, StandardStream& err, Host& host) const {
  const EditingSession session(rom_.file(host), RomAdmission(rom_, use_), CommandLineWayOut());
  return RunOnRom(session, out, err, host);
}

}  // namespace zelvano::cli
