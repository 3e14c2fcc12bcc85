#include "cli/record_change.h"

#include <CLI/CLI.hpp>

#include <vector>

#include "patch/ips.h"
#include "core/message_text.h"
#include "cli/standard_stream.h"

namespace zelvano::cli {

namespace {

// Prints a line for each change; false when there is none.
bool PrintChanges(const std::vector<ValueChange>& changes, StandardStream& out) {
  if (changes.empty()) out.Write(WithFinalPeriod(NoValuesChangedText()) + "\n");
  WriteChangeLines(changes, out);
  return !changes.empty();
}

// Declares --dry-run first, so the help lists the options in the order they act.
CLI::App& WithDryRun(CLI::App& command, bool& dryRun) {
  command.add_flag("--dry-run", dryRun, "Print what would change and write nothing");
  return command;
}

}  // namespace

void WriteChangeLines(const std::vector<ValueChange>& changes, StandardStream& out) {
  for (const ValueChange& change : changes) out.Write(ChangeText(change) + "\n");
}

ChangeOptions::ChangeOptions(CLI::App& command, OverwriteFlag& overwrite)
    : undoPatch_(WithDryRun(command, dryRun_), overwrite, "--undo-patch",
                 "First write an IPS patch that takes the change back", "an existing --undo-patch file",
                 OutputOption::Dash::Refused,
                 // The ROM is changed after it, so it must be on the disk first.
                 Flush::Always) {
  undoPatch_.option()->type_name("FILE");
}

void ChangeOptions::RequireWritable(const std::vector<std::string>& inputs, Host& host) const {
  undoPatch_.RequireWritable(inputs, host);
}

void ChangeOptions::WriteUndoPatch(const EditingSession& session, const TableUpdate& update, StandardStream& out,
                                   Host& host) const {
  std::vector<patch::IpsRecord> records;
  for (const PlacedRecord& record : session.RecordsToPutBack(update))
    records.push_back(
        {static_cast<std::uint32_t>(record.offset), patch::Bytes(record.bytes.begin(), record.bytes.end())});
  undoPatch_.Write(patch::WriteIps(records), out, host);
}

void ChangeOptions::Write(const EditingSession& session, const TableEdit& edit, StandardStream& out, Host& host) const {
  const TableUpdate preview = session.Preview(edit);
  // Neither a dry run nor an edit that changes nothing needs the ROM to be writable.
  if (dryRun_ || preview.changes.empty()) {
    if (PrintChanges(preview.changes, out)) out.Write("Dry run: nothing written.\n");
    return;
  }
  const TableUpdate update = session.Update(edit, [&](const TableUpdate& locked) {
    PrintChanges(locked.changes, out);
    // Standard output that fails (a full disk, say) stops the command before the ROM is touched.
    out.Flush();
    if (undoPatch_.given()) WriteUndoPatch(session, locked, out, host);
  });
  // Another run made the change meanwhile: nothing was written, and that is said.
  if (update.changes.empty()) PrintChanges(update.changes, out);
}

}  // namespace zelvano::cli
