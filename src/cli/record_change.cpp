#include "record_change.h"

#include <CLI/CLI.hpp>

#include <vector>

#include "ips.h"
#include "standard_stream.h"

namespace zelvano::cli {

namespace {

// Prints the lines of what changes from `before` to `after`; false when nothing does.
bool PrintChanges(const TeamTable& before, const TeamTable& after, StandardStream& out) {
  const std::vector<std::string> lines = DescribeChanges(before, after);
  if (lines.empty()) out.Write("No values changed.\n");
  for (const std::string& line : lines) out.Write(line + "\n");
  return !lines.empty();
}

// Declares --dry-run first, so the help lists the options in the order they act.
CLI::App& WithDryRun(CLI::App& command, bool& dryRun) {
  command.add_flag("--dry-run", dryRun, "Print what would change and write nothing");
  return command;
}

}  // namespace

ChangeOptions::ChangeOptions(CLI::App& command)
    : undoPatch_(WithDryRun(command, dryRun_), "--undo-patch", "First write an IPS patch that takes the change back",
                 "Replace an existing --undo-patch file", OutputOption::Dash::FileName) {
  undoPatch_.option()->type_name("FILE");
}

void ChangeOptions::RequireWritable(const TeamTableFile& rom, Host& host,
                                    const std::vector<std::string>& inputs) const {
  std::vector<std::string> read = inputs;
  read.push_back(rom.path());
  undoPatch_.RequireWritable(read, host);
}

void ChangeOptions::WriteUndoPatch(const TeamTableFile& rom, const TeamTable& before, const TeamTable& after,
                                   StandardStream& out, Host& host) const {
  std::vector<patch::IpsRecord> records;
  for (int index = 0; index < kTeamCount; ++index) {
    const auto at = static_cast<std::size_t>(index);
    if (before[at] != after[at])
      records.push_back({static_cast<std::uint32_t>(TeamOffset(index, rom.layout())),
                         patch::Bytes(before[at].begin(), before[at].end())});
  }
  undoPatch_.Write(patch::WriteIps(records), out, host);
}

void ChangeOptions::Write(const TeamTableFile& rom, const TableEdit& edit, StandardStream& out, Host& host) const {
  const TeamTable unlocked = rom.ReadTable();
  const TeamTable wanted = Applied(unlocked, edit);
  // Neither a dry run nor an edit that changes nothing needs the ROM to be writable.
  if (dryRun_ || unlocked == wanted) {
    if (PrintChanges(unlocked, wanted, out)) out.Write("Dry run: nothing written.\n");
    return;
  }
  rom.UpdateTable([&](const TeamTable& before) {
    const TeamTable after = Applied(before, edit);
    if (!PrintChanges(before, after, out)) return before;
    // Standard output that fails (a full disk, say) stops the command before the ROM is touched.
    out.Flush();
    if (undoPatch_.given()) WriteUndoPatch(rom, before, after, out, host);
    return after;
  });
}

}  // namespace zelvano::cli
