#include "cli/patch_command.h"

#include <CLI/CLI.hpp>

#include "cli/data_error.h"
#include "core/hex.h"
#include "core/message_text.h"
#include "patch/patch_kind.h"
#include "cli/table_edit.h"
#include "cli/patch_input.h"
#include "host/whole_file.h"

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
                    " outside the team records, the first at " + Hex(firstOutside) +
                    "; --whole makes a patch of every difference");
}

// ips and bps, told by .ips and .bps, by the patch library's own rule.
FormatFamily<patch::PatchKind> PatchFormats() {
  return {"patch format",
          {"ips", "bps"},
          ".ips, .bps",
          [](const std::string& name) { return patch::KindNamed(name); },
          [](const std::string& path) { return patch::KindOfFileName(path); }};
}

}  // namespace

PatchCommand::PatchCommand(CLI::App& command)
    : RomCommand(command, "Make an IPS or BPS patch that turns ORIGINAL into EDITED", RomUse::Patch,
                 {"ORIGINAL", "The file as it was"}),
      output_(parser(), overwrite(), "--output", "The patch to write ('-' is standard output)",
              "an existing patch file"),
      format_(parser(), PatchFormats(), "ips or bps; else from --output's extension") {
  parser().add_option("EDITED", edited_, "The same file, edited; of another size only with --whole")->required();
  output_.option()->type_name("PATCH")->required();
  parser().add_flag("--whole", whole_, "Take in every difference, the file's size too, not only the team records");
  parser().footer(
      "Only the team records may differ unless --whole is given; with it the files may also differ in\n"
      "size (an expanded ROM): BPS holds any size, IPS a longer file, or a shorter one through the\n"
      "length after its EOF that the common patchers read. IPS reaches the first 16 MiB of a file;\n"
      "BPS also checks, when applied, that it is applied to the right file.\n");
}

int PatchCommand::RunOnRom(const EditingSession& session, StandardStream& out, StandardStream&, RomFiles& host) const {
  const TeamTableFile& original = session.file();
  const patch::PatchKind kind = format_.Required(output_.path(), output_.path());
  output_.RequireWritable(Inputs(), host);
  const std::string edited = host.Taken(edited_, rom().request());
  const ByteString before = ReadWholeRom(original.path(), host);
  const ByteString after = ReadWholeRom(edited, host);
  // With --whole the size is one more difference: BPS states the target's size, and IPS writes
  // past the end of a shorter source, or cuts a longer one to the length after EOF.
  if (!whole_ && before.size() != after.size())
    throw DataError(ShownName(original.path()) + " and " + ShownName(edited) + " differ in size (" +
                    std::to_string(before.size()) + " and " + std::to_string(after.size()) +
                    " bytes); --whole makes a patch that changes the size");
  // The records lie where the original's header puts them (after a trainer it declares).
  if (!whole_)
    RequireOnlyRecordsDiffer(before, after,
                             LayoutOfHead(before, rom().headerless ? LayoutRequest::Headerless : LayoutRequest::Usual));
  ByteString patch;
  try {
    patch = patch::MakePatch(kind, before, after);
  } catch (const patch::PatchError& error) {
    throw DataError(AboutFile(output_.path(), error.what()).Text());
  }
  output_.Write(patch, out, host);
  return 0;
}

}  // namespace zelvano::cli
