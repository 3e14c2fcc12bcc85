#pragma once

#include "command.h"
#include "record_change.h"
#include "rom_options.h"

namespace zelvano::cli {

// set ROM TEAM MEMBER STAT VALUE: changes one value, as import does.
class SetCommand : public Command {
public:
  explicit SetCommand(CLI::App& program);
  int Run(StandardStream& out, Host& host) const override;

private:
  RomOptions rom_;
  ChangeOptions change_;
  std::string team_, member_, stat_, value_;
};

}  // namespace zelvano::cli
