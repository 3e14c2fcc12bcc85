#pragma once

// How import and set put new values into a ROM: print each change, and write it unless this is a
// dry run, after the patch that takes it back when one is asked for.

#include <string>
#include <vector>

#include "rom_options.h"
#include "table_edit.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

class StandardStream;

// What import and set share beyond the ROM.
struct ChangeOptions {
  bool dryRun = false;
  std::string undoPatch;   // empty: none
  bool overwrite = false;  // an existing undo patch may be replaced
};

// Declares --dry-run, --undo-patch and --overwrite on `command`.
void AddChangeOptions(CLI::App& command, ChangeOptions& change);

// Refuses, before anything is read, what would stop the write later: a ROM without its signature,
// an undo patch already there or naming the ROM or one of `inputs`.
void RequireChangeCanBeWritten(const RomOptions& rom, const ChangeOptions& change,
                               const std::vector<std::string>& inputs, Host& host);

// Prints what `edit` changes and writes it unless this is a dry run. The write works from the
// records as they are once the ROM is locked, so the lines printed and the undo patch describe
// what is written even when another run changed the ROM meanwhile; the lines are flushed and the
// undo patch is on disk before the ROM is touched.
void WriteChanges(const RomOptions& rom, const ChangeOptions& change, const TableEdit& edit, StandardStream& out,
                  Host& host);

}  // namespace zelvano::cli
