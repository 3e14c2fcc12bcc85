#pragma once

#include "cli/output_option.h"
#include "cli/rom_command.h"
#include "cli/table_format.h"

namespace zelvano::cli {

// export ROM [--format F] [--output OUT [--overwrite]]: all five teams as text, CSV or JSON.
class ExportCommand : public RomCommand {
public:
  explicit ExportCommand(CLI::App& command);

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  TableFormatOption format_;
  OutputOption output_;
};

}  // namespace zelvano::cli
