#pragma once

#include "command.h"
#include "record_change.h"
#include "rom_options.h"

namespace zelvano::cli {

// import ROM FILE: puts the values a text, CSV or JSON file names into the ROM.
class ImportCommand : public Command {
public:
  explicit ImportCommand(CLI::App& program);
  int Run(StandardStream& out, Host& host) const override;

private:
  RomOptions rom_;
  ChangeOptions change_;
  std::string file_;
  std::string format_;
};

}  // namespace zelvano::cli
