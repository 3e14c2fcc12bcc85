#pragma once

#include "rom_command.h"

namespace zelvano::cli {

// diff ROM_A ROM_B: each team value that differs; exits as diff(1) does.
class DiffCommand : public RomCommand {
public:
  explicit DiffCommand(CLI::App& program);
  // 1 means "different", so trouble is 2.
  int FailureStatus() const override { return 2; }

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, Host& host) const override;

  std::string other_;
};

}  // namespace zelvano::cli
