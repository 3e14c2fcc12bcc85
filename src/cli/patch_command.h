#pragma once

#include "command.h"
#include "rom_options.h"

namespace zelvano::cli {

// patch ORIGINAL EDITED --output PATCH: the IPS or BPS patch that turns one file into the other.
class PatchCommand : public Command {
public:
  explicit PatchCommand(CLI::App& program);
  int Run(StandardStream& out, Host& host) const override;

private:
  RomOptions rom_;  // ORIGINAL, and where the records lie in both files
  std::string edited_, output_, format_;
  bool whole_ = false;
  bool overwrite_ = false;
};

}  // namespace zelvano::cli
