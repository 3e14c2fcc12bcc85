#pragma once

#include <vector>

#include "command.h"
#include "patch_input.h"

namespace zelvano::cli {

// merge BASE INPUT... --output OUT: the team values and other bytes each input (a patch of BASE
// or an edited copy of it) sets, made into one ROM or one patch of BASE; refused, with every
// conflict listed, where two inputs disagree, unless --prefer last.
class MergeCommand : public Command {
public:
  explicit MergeCommand(CLI::App& program);
  int Run(StandardStream& out) const override;

private:
  std::string base_, output_, format_, prefer_;
  std::vector<std::string> inputs_;
  PatchLayoutOption layout_;
  bool overwrite_ = false;
};

}  // namespace zelvano::cli
