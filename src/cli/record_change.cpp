#include "record_change.h"

#include <CLI/CLI.hpp>

#include <vector>

#include "command_support.h"
#include "data_error.h"
#include "ips.h"
#include "standard_stream.h"
#include "table_edit.h"

namespace zelvano::cli {

namespace {

// Writes, and flushes, an IPS patch that puts back the records about to change.
void WriteUndoPatch(const RomOptions& rom, const ChangeOptions& change, const TeamTable& before,
                    const TeamTable& after) {
  std::vector<patch::IpsRecord> records;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    if (before[at] != after[at])
      records.push_back({static_cast<std::uint32_t>(TeamOffset(index, rom.layout())),
                         patch::Bytes(before[at].begin(), before[at].end())});
  }
  WriteBytes(change.undoPatch, patch::WriteIps(records), change.overwrite);
}

}  // namespace

void AddChangeOptions(CLI::App& command, ChangeOptions& change) {
  command.add_flag("--dry-run", change.dryRun, "Print what would change and write nothing");
  auto* undo = command.add_option("--undo-patch", change.undoPatch, "First write an IPS patch that takes the change back");
  command.add_flag("--overwrite", change.overwrite, "Replace an existing --undo-patch file")->needs(undo);
}

void RequireChangeCanBeWritten(const RomOptions& rom, const ChangeOptions& change) {
  RequireRomToWrite(rom);
  if (!change.undoPatch.empty()) RequireNewOrOverwrite(change.undoPatch, change.overwrite);
}

void WriteChanges(const RomOptions& rom, const ChangeOptions& change, const TeamTable& before, const TeamTable& after,
                  StandardStream& out) {
  const std::vector<std::string> lines = DescribeChanges(before, after);
  if (lines.empty()) {
    out.Write("No values changed.\n");
    return;
  }
  for (const std::string& line : lines) out.Write(line + "\n");
  if (change.dryRun) {
    out.Write("Dry run: nothing written.\n");
    return;
  }
  // Standard output that fails (a full disk, say) stops the command before the ROM is touched.
  out.Flush();
  if (!change.undoPatch.empty()) WriteUndoPatch(rom, change, before, after);
  try {
    rom.file().WriteTableChanges(before, after);
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const TableWriteError& error) {
    throw DataError(rom.rom + ": " + error.what());
  }
}

}  // namespace zelvano::cli
