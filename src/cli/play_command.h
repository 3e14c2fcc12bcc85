#pragma once

#include <string>
#include <vector>

#include "cli/rom_command.h"
#include "host/process_host.h"

namespace zelvano::cli {

// play ROM [--emulator COMMAND] [--once]: runs an emulator on ROM and, unless --once, starts it
// again whenever ROM's team records change, saying what changed.
class PlayCommand : public RomCommand {
public:
  // `processes` starts, ends and watches, as `host` reads files.
  PlayCommand(CLI::App& command, ProcessHost& processes);

private:
  int RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err, RomFiles& host) const override;

  // An emulator's program as it was named, and its words with the program as the system found it.
  struct Emulator {
    std::string name;
    std::vector<std::string> words;
  };

  // --emulator's, else ZELVANO_EMULATOR's, else the first of the usual emulators found. Throws
  // UsageError for a command that cannot be split, DataError when no emulator is found.
  Emulator ChosenEmulator() const;

  ProcessHost& processes_;
  std::string emulator_;
  bool once_ = false;
};

}  // namespace zelvano::cli
