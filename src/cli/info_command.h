#pragma once

#include "cli/rom_command.h"

namespace zelvano::cli {

// info ROM [--format text|json]: what the file is and which dump it is.
class InfoCommand : public RomCommand {
public:
  explicit InfoCommand(CLI::App& command);

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  std::string format_;
};

}  // namespace zelvano::cli
