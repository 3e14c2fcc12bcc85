#include "cli/merge_command.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "core/editing_session.h"
#include "core/message_text.h"
#include "patch/patch_kind.h"
#include "patch/patch_merge.h"
#include "cli/rom_options.h"
#include "cli/standard_stream.h"
#include "core/rom_files.h"

namespace zelvano::cli {

namespace {

// An absent kind stays absent, which leaves the choice to the caller: the name lookup passes it
// on, the path lookup turns it into a ROM.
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
            // This lookup always yields a format, so Required in Run cannot refuse an output for
            // its extension.
            return std::optional(FormatOfKind(patch::KindOfFileName(path)).value_or(MergeFormat::Rom));
          }};
}

// An input that is no patch: an edited copy of BASE (named `base`, of `layout`) at `path`, as
// `files` serves it (taken out of an archive when it was one), admitted as a ROM by the core's rule
// in BASE's layout, so that a file of another kind is named as that, and holding the team records;
// read whole within the ROM size limit.
ByteString EditedCopy(const std::string& path, const std::string& base, RomLayout layout, RomFiles& files) {
  const std::string way = "An edited copy has the layout of BASE, and " + ShownName(base);
  const EditingSession copy(TeamTableFile(path, layout, files), Admission::InesSignature,
                            {way + " has its 16-byte iNES header", way + " has none"});
  copy.TableAsOpened();  // "Read beyond end of file" for a file too short to be a copy
  // A trainer declared in one header and not in the other puts the records 512 bytes apart.
  if (copy.file().layout() != layout)
    throw DataError(
        AboutFile(path, std::string(copy.file().layout() == RomLayout::WithTrainer ? "declares a" : "declares no") +
                            " 512-byte trainer after its header, and " + ShownName(base) +
                            (layout == RomLayout::WithTrainer ? " one" : " none") +
                            ", so its records lie elsewhere: an edited copy has the layout of BASE")
            .Text());
  return ReadWholeRom(path, files);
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
      .add_option("INPUT", inputs_,
                  "IPS or BPS patches of BASE (told apart by their contents) or edited copies in its layout")
      ->required();
  output_.option()->type_name("OUT")->required();
  parser()
      .add_option("--prefer", prefer_, "last: where inputs disagree the later one wins, each place still listed")
      ->type_name("WHICH")
      ->check(CLI::IsMember({"last"}));
  AddPatchLayoutOption(parser(), layout_);
  AddMemberOption(parser(), member_);
  parser().footer(
      "Every patch is applied to BASE as apply applies it. An input that is no patch is an edited\n"
      "copy: a ROM in BASE's layout (with the iNES header when BASE has it, else without), holding\n"
      "the team records; any other file is refused, named by its kind. Where two inputs set a team\n"
      "value or another byte differently, each such place is listed, one a line, nothing is written\n"
      "and the exit status is 1, unless --prefer last. Bytes outside the team records are taken\n"
      "from the one input that changes them. An input of another size changes the whole file from\n"
      "the shorter end on: it conflicts with any input of another size, and with one that changes a\n"
      "byte past its end. BASE and the edited copies may be inside a ZIP archive or a gzip file.\n");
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
  const std::string baseName = files.Taken(base_);
  ByteString base = ReadWholeRom(baseName, files);
  const RomLayout layout = patch::LayoutOfRom(base);
  // Every input is read, and each edited copy admitted, before any patch is applied or said of.
  std::vector<patch::MergeInput> results;
  std::vector<bool> patches;
  for (const std::string& input : inputs_) {
    // The conflicts name each input as every message names a file.
    patches.push_back(IsPatchFile(input, host));
    if (patches.back()) {
      results.push_back({ShownName(input), ReadPatchFile(input, host)});
    } else {
      const std::string copy =
          files.Taken(input, layout == RomLayout::Headerless ? LayoutRequest::Headerless : LayoutRequest::Usual);
      results.push_back({ShownName(copy), EditedCopy(copy, baseName, layout, files)});
    }
  }
  for (std::size_t i = 0; i < results.size(); ++i)
    if (patches[i])
      results[i].result = PlacePatch(base, layout, results[i].result, inputs_[i], layout_, err).patched.target;
  // A merged ROM is made in BASE's own buffer; a patch of BASE needs BASE as it was.
  const patch::MergeResult merged = format == MergeFormat::Rom
                                        ? patch::Merge(ByteString(std::move(base)), layout, results, !prefer_.empty())
                                        : patch::Merge(base, layout, results, !prefer_.empty());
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
