#pragma once

#include "command.h"
#include "patch_input.h"
#include "rom_options.h"

namespace zelvano::cli {

// diff ROM_A ROM_B: each team value that differs; ROM_B may be a patch, whose effect on ROM_A is
// listed. Exits as diff(1) does.
class DiffCommand : public Command {
public:
  explicit DiffCommand(CLI::App& program);
  int Run(StandardStream& out) const override;
  // 1 means "different", so trouble is 2.
  int FailureStatus() const override { return 2; }

private:
  // ROM_B is a patch: what applying it would change, nothing written.
  int RunPatch(StandardStream& out) const;

  RomOptions rom_;
  std::string other_;
  PatchLayoutOption layout_;
};

}  // namespace zelvano::cli
