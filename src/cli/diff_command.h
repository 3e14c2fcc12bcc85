#pragma once

#include "cli/patch_input.h"
#include "cli/rom_command.h"

namespace zelvano::cli {

// diff ROM_A ROM_B: each team value that differs; ROM_B may be a patch, whose effect on ROM_A is
// listed. Exits as diff(1) does.
class DiffCommand : public RomCommand {
public:
  explicit DiffCommand(CLI::App& command);
  // 1 means "different", so trouble is 2.
  int FailureStatus() const override { return 2; }
  std::vector<std::string> Inputs() const override { return {rom().rom, other_}; }

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  // ROM_B is a patch: what applying it would change, nothing written.
  int RunPatch(const TeamTableFile& rom, StandardStream& out, StandardStream& err, Host& host) const;

  std::string other_;
  PatchLayoutOption layout_;
  ExpectOption expect_;
};

}  // namespace zelvano::cli
