#pragma once

#include "cli/record_change.h"
#include "cli/rom_command.h"

namespace zelvano::cli {

// set ROM TEAM MEMBER STAT VALUE: changes one value, as import does.
class SetCommand : public RomCommand {
public:
  explicit SetCommand(CLI::App& command);

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  ChangeOptions change_;
  std::string team_, member_, stat_, value_;
};

}  // namespace zelvano::cli
