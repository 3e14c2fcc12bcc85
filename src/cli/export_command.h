#pragma once

#include "command.h"
#include "rom_options.h"

namespace zelvano::cli {

// export ROM [--format F] [--output OUT [--overwrite]]: all five teams as text, CSV or JSON.
class ExportCommand : public Command {
public:
  explicit ExportCommand(CLI::App& program);
  int Run(StandardStream& out, Host& host) const override;

private:
  RomOptions rom_;
  std::string format_;
  std::string output_;
  bool overwrite_ = false;
};

}  // namespace zelvano::cli
