#pragma once

#include "command.h"
#include "rom_options.h"

namespace zelvano::cli {

// show ROM [TEAM]: one team's records, or all five, as a table for people.
class ShowCommand : public Command {
public:
  explicit ShowCommand(CLI::App& program);
  int Run(StandardStream& out, Host& host) const override;

private:
  RomOptions rom_;
  std::string team_;
};

}  // namespace zelvano::cli
