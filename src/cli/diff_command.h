#pragma once

#include "command.h"
#include "rom_options.h"

namespace zelvano::cli {

// diff ROM_A ROM_B: each team value that differs; exits as diff(1) does.
class DiffCommand : public Command {
public:
  explicit DiffCommand(CLI::App& program);
  int Run(StandardStream& out, Host& host) const override;
  // 1 means "different", so trouble is 2.
  int FailureStatus() const override { return 2; }

private:
  RomOptions rom_;
  std::string other_;
};

}  // namespace zelvano::cli
