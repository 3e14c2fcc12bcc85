#pragma once

// How import and set put new values into a ROM: print each change, and write it unless this is a
// dry run, after the patch that takes it back when one is asked for.

#include <string>

#include "rom_options.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

class StandardStream;

// What import and set share beyond the ROM.
struct ChangeOptions {
  bool dryRun = false;
  std::string undoPatch;  // empty: none
  bool overwrite = false;  // an existing undo patch may be replaced
};

// Declares --dry-run, --undo-patch and --overwrite on `command`.
void AddChangeOptions(CLI::App& command, ChangeOptions& change);

// Refuses, before anything is read, what would stop the write later: a ROM without its signature,
// an undo patch already there.
void RequireChangeCanBeWritten(const RomOptions& rom, const ChangeOptions& change);

// Prints what changes from `before` (the ROM as just read) to `after`, then writes it unless this
// is a dry run; with an undo patch, that patch is on disk before the ROM is touched.
void WriteChanges(const RomOptions& rom, const ChangeOptions& change, const TeamTable& before, const TeamTable& after,
                  StandardStream& out);

}  // namespace zelvano::cli
