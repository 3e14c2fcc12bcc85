#include "cli/merge_command.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "core/message_text.h"
#include "patch/patch_kind.h"
#include "patch/patch_merge.h"
#include "cli/rom_options.h"
#include "cli/standard_stream.h"
#include "core/rom_files.h"

namespace zelvano::cli {

namespace {

std::optional<MergeFormat> FormatOfKind(std::optional<patch::PatchKind> kind) {
  if (!kind) return std::nullopt;
  return *kind == patch::PatchKind::Ips ? MergeFormat::Ips : MergeFormat::Bps;
}

// rom, ips or bps; a name that says no patch kind is a ROM's.
FormatFamily<MergeFormat> MergeFormats() {
  return {"format",
          {"rom", "ips", "bps"},
          ".ips, .bps",
          [](const std::string& name) {
            return name == "rom" ? std::optional(MergeFormat::Rom) : FormatOfKind(patch::KindNamed(name));
          },
          [](const std::string& path) {
            return std::optional(FormatOfKind(patch::KindOfFileName(path)).value_or(MergeFormat::Rom));
          }};
}

}  // namespace

MergeCommand::MergeCommand(CLI::App& command)
    : Command(command, "Merge several patches or edited copies of one ROM into one ROM or patch"),
      output_(parser(), overwrite(), "--output", "The merged ROM, or a patch of BASE ('-' is standard output)",
              "an existing --output file"),
      format_(parser(), MergeFormats(),
              "rom, ips or bps; else from --output's extension (.ips, .bps; a ROM otherwise)") {
  parser().add_option("BASE", base_, "The ROM every input was made from")->required();
  parser()
      .add_option("INPUT", inputs_, "IPS or BPS patches of BASE (told apart by their contents) or edited copies")
      ->required();
  output_.option()->type_name("OUT")->required();
  parser()
      .add_option("--prefer", prefer_, "last: where inputs disagree the later one wins, each place still listed")
      ->type_name("WHICH")
      ->check(CLI::IsMember({"last"}));
  AddPatchLayoutOption(parser(), layout_);
  AddMemberOption(parser(), member_);
  parser().footer(
      "Every input is applied to BASE (a patch where it proves it belongs, as apply does). Where two\n"
      "inputs set a team value or another byte differently, each such place is listed, one a line,\n"
      "nothing is written and the exit status is 1, unless --prefer last. Bytes outside the team\n"
      "records are taken from the one input that changes them.\n");
}

std::vector<std::string> MergeCommand::Inputs() const {
  std::vector<std::string> inputs = inputs_;
  inputs.push_back(base_);
  return inputs;
}

int MergeCommand::Run(StandardStream& out, StandardStream& err, Host& host) const {
  const MergeFormat format = format_.Required(output_.path(), output_.path());
  output_.RequireWritable(Inputs(), host);

  // BASE and the edited copies may be inside archives; a patch never is.
  RomFiles files(host, member_, MemberWayOut());
  const ByteString base = ReadWholeFile(files.Taken(base_), files);
  const RomLayout layout = patch::LayoutOfRom(base);
  std::vector<patch::MergeInput> results;
  for (const std::string& input : inputs_) {
    // The conflicts name each input as every message names a file.
    if (IsPatchFile(input, host)) {
      results.push_back(
          {ShownName(input), PlacePatch(base, layout, ReadPatchFile(input, host), input, layout_, err).patched.target});
    } else {
      const std::string copy = files.Taken(input);
      results.push_back({ShownName(copy), ReadWholeFile(copy, files)});
    }
  }
  const patch::MergeResult merged = patch::Merge(base, layout, results, !prefer_.empty());
  for (const std::string& line : merged.conflicts) out.Write(line + "\n");
  if (!merged.conflicts.empty() && prefer_.empty())
    throw DataError(std::to_string(merged.conflicts.size()) +
                    (merged.conflicts.size() == 1 ? " conflict" : " conflicts") +
                    "; nothing written (--prefer last takes the later input's)");
  if (format == MergeFormat::Rom) {
    output_.Write(merged.merged, out, host);
    return 0;
  }
  ByteString patch;
  try {
    patch = patch::MakePatch(format == MergeFormat::Ips ? patch::PatchKind::Ips : patch::PatchKind::Bps, base,
                             merged.merged);
  } catch (const patch::PatchError& error) {
    throw DataError(AboutFile(output_.path(), error.what()).Text());
  }
  output_.Write(patch, out, host);
  return 0;
}

}  // namespace zelvano::cli
