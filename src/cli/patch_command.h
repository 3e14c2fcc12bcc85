#pragma once

#include "cli/format_option.h"
#include "cli/output_option.h"
#include "patch/patch_kind.h"
#include "cli/rom_command.h"

namespace zelvano::cli {

// patch ORIGINAL EDITED --output PATCH: the IPS or BPS patch that turns one file into the other.
class PatchCommand : public RomCommand {
public:
  explicit PatchCommand(CLI::App& command);
  std::vector<std::string> Inputs() const override { return {rom().rom, edited_}; }

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  std::string edited_;
  OutputOption output_;
  FormatOption<patch::PatchKind> format_;
  bool whole_ = false;
};

}  // namespace zelvano::cli
