#include "cli/diff_command.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "core/message_text.h"
#include "patch/patch_effect.h"
#include "patch/patch_kind.h"
#include "cli/standard_stream.h"
#include "cli/table_edit.h"
#include "core/value_change.h"
#include "cli/usage_error.h"

namespace zelvano::cli {

DiffCommand::DiffCommand(CLI::App& command)
    : RomCommand(command, "List each team value that differs between two ROMs, or that a patch would change",
                 RomUse::Compare, {"ROM_A", "The first ROM"}) {
  parser()
      .add_option("ROM_B", other_, "The second ROM, or an IPS or BPS patch (told apart by its contents)")
      ->required();
  AddPatchLayoutOption(parser(), layout_);
  AddExpectOption(parser(), expect_);
  parser().footer(
      "Given a patch, lists what applying it to ROM_A would change: the team values, the iNES\n"
      "header, each run of bytes outside the team records, the file's size, and for a BPS whether\n"
      "ROM_A is the file it was made for. Nothing is written. With --expect, ROM_A must have that\n"
      "CRC-32 or SHA-1, as a whole or after its header, as the patch's readme gives it.\n\n"
      "Exit status: 0 when the records are the same (the patch changes nothing), 1 when they differ,\n"
      "2 on trouble.\n");
}

int DiffCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream& err,
                          RomFiles& host) const {
  // The second file is looked at once: what kind it is, and as a ROM its records.
  RomOptions other = this->rom();
  other.rom = other_;
  FileOpening opening = other.file(host).ReadOpening(other.request());
  if (patch::KindOfPatch(opening.head)) return RunPatch(session.file(), out, err, host);
  if (layout_.told()) throw UsageError("--patch-layout is for a patch, and " + ShownName(other_) + " is not one");
  if (!expect_.text.empty()) throw UsageError("--expect is for a patch, and " + ShownName(other_) + " is not one");
  // The second ROM is taken under the first one's options, as the first was.
  const EditingSession taken =
      TakenRom(other, RomAdmission(other, RomUse::Compare), CommandLineWayOut(), true, host, std::move(opening));
  const TeamTable first = session.TableAsOpened();
  const std::vector<ValueChange> changes = ChangedValues(first, taken.TableAsOpened());
  for (const ValueChange& change : changes) out.Write(ChangeText(change) + "\n");
  return changes.empty() ? 0 : 1;
}

int DiffCommand::RunPatch(const TeamTableFile& rom, StandardStream& out, StandardStream& err, Host& host) const {
  const ByteString bytes = ReadWholeRom(rom.path(), host);
  const ByteString patchBytes = ReadPatchFile(other_, host);
  // Where the ROM was admitted to hold its records: --force means the usual offsets, as everywhere.
  const RomLayout layout = rom.layout();
  CheckExpected(expect_, rom.path(), bytes, layout);
  const patch::PlacedPatch placed = PlacePatch(bytes, layout, patchBytes, other_, layout_, err);
  patch::PatchEffect effect;
  try {
    effect = patch::EffectOf(bytes, placed.patched.target, layout);
  } catch (const patch::PatchError& error) {
    // A ROM too short for the records is the ROM's fault; a result too short, the patch's.
    throw DataError(AboutFile(patch::HoldsTable(bytes, layout) ? other_ : rom.path(), error.what()).Text());
  }
  std::vector<std::string> lines = patch::EffectLines(effect);
  const bool changes = !lines.empty();
  if (const std::string source = patch::SourceText(placed, other_); !source.empty()) lines.push_back(source);
  for (const std::string& line : lines) out.Write(line + "\n");
  return changes ? 1 : 0;
}

}  // namespace zelvano::cli
