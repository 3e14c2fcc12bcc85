#pragma once

// How import and set put new values into a ROM: print each change, and write it unless this is a
// dry run, after the patch that takes it back when one is asked for.

#include <string>
#include <vector>

#include "core/editing_session.h"
#include "cli/output_option.h"
#include "cli/table_edit.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

class StandardStream;

// Writes a line for each change, "Reihou member 2 SPEED: 54 -> 60", in table order.
void WriteChangeLines(const std::vector<ValueChange>& changes, StandardStream& out);

// What import and set share beyond the ROM: --dry-run, --undo-patch and its --overwrite.
class ChangeOptions {
public:
  // Declares the options on `command`, the undo patch joining its `overwrite`.
  ChangeOptions(CLI::App& command, OverwriteFlag& overwrite);

  // Refuses, before anything is read, what would stop the write later: an undo patch already
  // there or naming one of `inputs` (the ROM among them).
  void RequireWritable(const std::vector<std::string>& inputs, Host& host) const;

  // Prints what `edit` changes and writes it unless this is a dry run. A dry run, and an edit
  // that changes nothing, are told from the records as the session took them; the write works
  // from the records as they are once the ROM is locked, so the lines printed and the undo patch
  // describe what is written even when another run changed the ROM meanwhile; the lines are
  // flushed and the undo patch is on disk before the ROM is touched. The undo patch is written
  // on `host`.
  void Write(const EditingSession& session, const TableEdit& edit, StandardStream& out, Host& host) const;

private:
  // Writes, and flushes, an IPS patch that puts back the records about to change.
  void WriteUndoPatch(const EditingSession& session, const TableUpdate& update, StandardStream& out, Host& host) const;

  bool dryRun_ = false;  // declared before undoPatch_, which is made after it is declared
  OutputOption undoPatch_;
};

}  // namespace zelvano::cli
