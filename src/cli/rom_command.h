#pragma once

// A command that works on a ROM: its ROM argument and layout options are declared once here,
// and the ROM is admitted (refused when it is not opened as a ROM as asked) before the command's
// own work runs on it.

#include <optional>

#include "cli/command.h"
#include "core/editing_session.h"
#include "cli/rom_options.h"
#include "core/rom_files.h"

namespace zelvano::cli {

class RomCommand : public Command {
public:
  // Admits the ROM into an editing session, then runs RunOnRom on it.
  int Run(StandardStream& out, StandardStream& err, Host& host) const final;

  // The ROM; a command that reads more files adds them.
  std::vector<std::string> Inputs() const override { return {rom_.rom}; }

protected:
  RomCommand(CLI::App& command, const std::string& description, RomUse use, const RomArgument& argument = {});

  // The command's own work on the admitted ROM, reached through `host` as every other file is;
  // returns the exit status.
  virtual int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err,
                       RomFiles& host) const = 0;

  // The ROM as the command line named it.
  const RomOptions& rom() const { return rom_; }

  // The session over the ROM `options` names, taken under `admission`: looked at once (by
  // `opening`, when the caller has looked already), and where the look says the file is a ZIP
  // archive or a gzip file and `archives` allows it, over the ROM taken out of it into `files`.
  // Any file (--force) is read as it is, but for an archive, which the same look tells.
  static EditingSession TakenRom(RomOptions options, Admission admission, const LayoutWayOut& wayOut, bool archives,
                                 RomFiles& files, std::optional<FileOpening> opening = std::nullopt);

private:
  RomOptions rom_;
  RomUse use_;
};

}  // namespace zelvano::cli
