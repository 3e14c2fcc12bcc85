#pragma once

#include "output_option.h"
#include "rom_command.h"
#include "table_format.h"

namespace zelvano::cli {

// export ROM [--format F] [--output OUT [--overwrite]]: all five teams as text, CSV or JSON.
class ExportCommand : public RomCommand {
public:
  explicit ExportCommand(CLI::App& program);

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, Host& host) const override;

  TableFormatOption format_;
  OutputOption output_;
};

}  // namespace zelvano::cli
