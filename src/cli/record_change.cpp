#include "record_change.h"

#include <CLI/CLI.hpp>

#include <vector>

#include "command_support.h"
#include "data_error.h"
#include "in_place_write.h"
#include "ips.h"
#include "standard_stream.h"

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
  auto* undo =
      command.add_option("--undo-patch", change.undoPatch, "First write an IPS patch that takes the change back");
  command.add_flag("--overwrite", change.overwrite, "Replace an existing --undo-patch file")->needs(undo);
}

void RequireChangeCanBeWritten(const RomOptions& rom, const ChangeOptions& change,
                               const std::vector<std::string>& inputs) {
  RequireRom(rom);
  if (change.undoPatch.empty()) return;
  std::vector<std::string> read = inputs;
  read.push_back(rom.rom);
  RequireNewOutput(change.undoPatch, change.overwrite, read);
}

namespace {

// Prints the lines of what changes from `before` to `after`; false when nothing does.
bool PrintChanges(const TeamTable& before, const TeamTable& after, StandardStream& out) {
  const std::vector<std::string> lines = DescribeChanges(before, after);
  if (lines.empty()) out.Write("No values changed.\n");
  for (const std::string& line : lines) out.Write(line + "\n");
  return !lines.empty();
}

}  // namespace

void WriteChanges(const RomOptions& rom, const ChangeOptions& change, const TableEdit& edit, StandardStream& out) {
  const TeamTable unlocked = ReadTable(rom);
  const TeamTable wanted = Applied(unlocked, edit);
  // Neither a dry run nor an edit that changes nothing needs the ROM to be writable.
  if (change.dryRun || unlocked == wanted) {
    if (PrintChanges(unlocked, wanted, out)) out.Write("Dry run: nothing written.\n");
    return;
  }
  try {
    rom.file().UpdateTable([&](const TeamTable& before) {
      const TeamTable after = Applied(before, edit);
      if (!PrintChanges(before, after, out)) return before;
      // Standard output that fails (a full disk, say) stops the command before the ROM is touched.
      out.Flush();
      if (!change.undoPatch.empty()) WriteUndoPatch(rom, change, before, after);
      return after;
    });
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const InPlaceError& error) {
    throw DataError(rom.rom + ": " + error.what());
  }
}

}  // namespace zelvano::cli
