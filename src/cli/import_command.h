#pragma once

#include "cli/record_change.h"
#include "cli/rom_command.h"
#include "cli/table_format.h"

namespace zelvano::cli {

// import ROM FILE: puts the values a text, CSV or JSON file names into the ROM.
class ImportCommand : public RomCommand {
public:
  explicit ImportCommand(CLI::App& command);
  // Standard input ("-") is no file.
  std::vector<std::string> Inputs() const override;

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  TableFormatOption format_;
  ChangeOptions change_;
  std::string file_;
};

}  // namespace zelvano::cli
