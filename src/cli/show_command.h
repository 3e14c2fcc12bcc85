#pragma once

#include "cli/rom_command.h"

namespace zelvano::cli {

// show ROM [TEAM]: one team's records, or all five, as a table for people.
class ShowCommand : public RomCommand {
public:
  explicit ShowCommand(CLI::App& command);

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  std::string team_;
};

}  // namespace zelvano::cli
