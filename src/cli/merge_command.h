#pragma once

#include <vector>

#include "cli/command.h"
#include "cli/format_option.h"
#include "cli/output_option.h"
#include "cli/patch_input.h"

namespace zelvano::cli {

// What merge writes: the merged ROM, or a patch of BASE.
enum class MergeFormat { Rom, Ips, Bps };

// merge BASE INPUT... --output OUT: the team values and other bytes each input (a patch of BASE
// or an edited copy of it) sets, made into one ROM or one patch of BASE; refused, with every
// conflict listed, where two inputs disagree, unless --prefer last.
class MergeCommand : public Command {
public:
  explicit MergeCommand(CLI::App& command);
  int Run(StandardStream& out, StandardStream& err, Host& host) const override;
  // Every INPUT, then BASE.
  std::vector<std::string> Inputs() const override;

private:
  std::string base_, prefer_, member_;
  std::vector<std::string> inputs_;
  OutputOption output_;
  FormatOption<MergeFormat> format_;
  PatchLayoutOption layout_;
};

}  // namespace zelvano::cli
