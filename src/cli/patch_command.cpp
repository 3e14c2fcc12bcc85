#include "patch_command.h"

#include <CLI/CLI.hpp>

#include "command_support.h"
#include "data_error.h"
#include "hex.h"
#include "patch_kind.h"
#include "table_edit.h"
#include "usage_error.h"

namespace zelvano::cli {

namespace {

// Without --whole a patch may carry only team values: refuses any other difference.
void RequireOnlyRecordsDiffer(const ByteString& original, const ByteString& edited, RomLayout layout) {
  const auto first = static_cast<std::size_t>(TeamOffset(0, layout));
  const std::size_t end = first + kTeamCount * kTeamRecordSize;
  std::size_t outside = 0;
  std::size_t firstOutside = 0;
  for (std::size_t i = 0; i < original.size(); ++i)
    if (original[i] != edited[i] && (i < first || i >= end) && outside++ == 0) firstOutside = i;
  if (outside > 0)
    throw DataError(std::to_string(outside) + (outside == 1 ? " byte differs" : " bytes differ") +
                    " outside the team records, the first at " + patch::Hex(firstOutside) +
                    "; --whole makes a patch of every difference");
}

}  // namespace

PatchCommand::PatchCommand(CLI::App& program)
    : Command(program, "patch", "Make an IPS or BPS patch that turns ORIGINAL into EDITED") {
  parser().add_option("ORIGINAL", rom_.rom, "The file as it was")->required();
  parser().add_option("EDITED", edited_, "The same file, edited; of the same size")->required();
  parser()
      .add_option("--output", output_, "The patch to write ('-' is standard output)")
      ->type_name("PATCH")
      ->required();
  parser()
      .add_option("--format", format_, "ips or bps; else from --output's extension")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"ips", "bps"}));
  parser().add_flag("--whole", whole_, "Take in every difference, not only the team records");
  parser().add_flag("--headerless", rom_.headerless, "Both files are dumps without the 16-byte iNES header");
  parser().add_flag("--overwrite", overwrite_, "Replace an existing patch file");
  parser().footer(
      "Only the team records may differ unless --whole is given. IPS reaches the first 16 MiB of a\n"
      "file; BPS also checks, when applied, that it is applied to the right file.\n\n"
      "Example:\n  zelvano-teams patch original.nes game.nes --output balance.bps\n");
}

int PatchCommand::Run(StandardStream& out) const {
  const std::optional<patch::PatchKind> kind =
      format_.empty() ? patch::KindOfFileName(output_) : patch::KindNamed(format_);
  if (!kind)
    throw UsageError("cannot tell the patch format of " + output_ +
                     " from its name (.ips, .bps); give --format ips|bps");
  if (output_ != "-") RequireNewOutput(output_, overwrite_, {rom_.rom, edited_});
  const ByteString original = ReadBytes(rom_.rom);
  const ByteString edited = ReadBytes(edited_);
  if (original.size() != edited.size())
    throw DataError(rom_.rom + " and " + edited_ + " differ in size (" + std::to_string(original.size()) + " and " +
                    std::to_string(edited.size()) + " bytes)");
  if (!whole_) RequireOnlyRecordsDiffer(original, edited, rom_.layout());
  ByteString patch;
  try {
    patch = patch::MakePatch(*kind, original, edited);
  } catch (const patch::PatchError& error) {
    throw DataError(output_ + ": " + error.what());
  }
  WriteOutput(output_, patch, overwrite_, out);
  return 0;
}

}  // namespace zelvano::cli
