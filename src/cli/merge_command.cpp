#include "merge_command.h"

#include <CLI/CLI.hpp>

#include "command_support.h"
#include "data_error.h"
#include "patch_kind.h"
#include "patch_merge.h"
#include "standard_stream.h"
#include "usage_error.h"

namespace zelvano::cli {

namespace {

constexpr const char* kRomFormat = "rom";

}  // namespace

MergeCommand::MergeCommand(CLI::App& program)
    : Command(program, "merge", "Merge several patches or edited copies of one ROM into one ROM or patch") {
  parser().add_option("BASE", base_, "The ROM every input was made from")->required();
  parser()
      .add_option("INPUT", inputs_, "IPS or BPS patches of BASE (told apart by their contents) or edited copies")
      ->required();
  parser().add_option("--output", output_, "The merged ROM, or a patch of BASE ('-' is standard output)")->required();
  parser()
      .add_option("--format", format_, "rom, ips or bps; else from --output's extension (.ips, .bps; a ROM otherwise)")
      ->check(CLI::IsMember({kRomFormat, "ips", "bps"}));
  parser()
      .add_option("--prefer", prefer_, "last: where inputs disagree the later one wins, each place still listed")
      ->check(CLI::IsMember({"last"}));
  parser().add_flag("--overwrite", overwrite_, "Replace an existing --output file");
  AddPatchLayoutOption(parser(), layout_);
  parser().footer(
      "Every input is applied to BASE (a patch where it proves it belongs, as apply does). Where two\n"
      "inputs set a team value or another byte differently, each such place is listed, one a line,\n"
      "nothing is written and the exit status is 1, unless --prefer last. Bytes outside the team\n"
      "records are taken from the one input that changes them.\n\n"
      "Example:\n  zelvano-teams merge original.nes balance.bps edited.nes --output merged.nes\n");
}

int MergeCommand::Run(StandardStream& out) const {
  const std::optional<patch::PatchKind> kind =
      format_.empty() ? patch::KindOfFileName(output_) : patch::KindNamed(format_);
  std::vector<std::string> inputs = inputs_;
  inputs.push_back(base_);
  if (output_ != "-") RequireNewOutput(output_, overwrite_, inputs);

  const ByteString base = ReadBytes(base_);
  const RomLayout layout = patch::LayoutOfRom(base);
  StandardStream err(stderr, "standard error");
  std::vector<patch::MergeInput> results;
  for (const std::string& input : inputs_) {
    if (IsPatchFile(input))
      results.push_back({input, PlacePatch(base, layout, ReadPatchFile(input), input, layout_, err).patched.target});
    else
      results.push_back({input, ReadBytes(input)});
  }
  const patch::MergeResult merged = patch::Merge(base, layout, results, !prefer_.empty());
  for (const std::string& line : merged.conflicts) out.Write(line + "\n");
  if (!merged.conflicts.empty() && prefer_.empty())
    throw DataError(std::to_string(merged.conflicts.size()) +
                    (merged.conflicts.size() == 1 ? " conflict" : " conflicts") +
                    "; nothing written (--prefer last takes the later input's)");
  ByteString bytes = merged.merged;
  if (kind) {
    try {
      bytes = patch::MakePatch(*kind, base, merged.merged);
    } catch (const patch::PatchError& error) {
      throw DataError(output_ + ": " + error.what());
    }
  }
  WriteOutput(output_, bytes, overwrite_, out);
  return 0;
}

}  // namespace zelvano::cli
