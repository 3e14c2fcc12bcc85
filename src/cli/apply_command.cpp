/*
 * Applies a patch to a ROM, either into a separate output or into the ROM itself. Run picks the
 * route and reads the patch first, since both routes need it; Patched then does the work common to
 * them, turning source bytes into checked result bytes without writing any. The output route
 * computes the whole result before handing it on, while the in-place route passes Patched as a
 * callback to the rewriting code. Refusals travel as exceptions, so a failed check leaves before
 * its route's write.
 */
#include "cli/apply_command.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "cli/data_error.h"
#include "core/message_text.h"
#include "host/in_place_write.h"
#include "cli/standard_stream.h"
#include "cli/usage_error.h"
#include "cli/rom_options.h"
#include "core/rom_files.h"

namespace zelvano::cli {

// The parser refuses --output together with --in-place through excludes(), but it can't demand one
// of the two; Run checks for that.
ApplyCommand::ApplyCommand(CLI::App& command)
    : Command(command, "Apply an IPS or BPS patch to a ROM"),
      output_(parser(), overwrite(), "--output",
              "Write the patched file here ('-' is standard output); ROM stays as it is", "an existing --output file") {
  parser().add_option("ROM", rom_, "The file to patch")->required();
  parser().add_option("PATCH", patch_, "An IPS or BPS patch (told apart by its contents)")->required();
  auto* inPlace = parser().add_flag("--in-place", inPlace_, "Write only the bytes that change into ROM itself");
  output_.option()->type_name("OUT")->excludes(inPlace);
  AddMemberOption(parser(), member_);
  AddExpectOption(parser(), expect_);
  AddPatchLayoutOption(parser(), layout_);
  parser().footer(
      "Exactly one of --output and --in-place. Every check (the patch's checksums, the source's\n"
      "size and CRC-32 for BPS, the result's CRC-32) is made before anything is written; --output\n"
      "appears whole or not at all. --in-place refuses a patch that changes the file's size.\n\n"
      "A BPS made on a dump without the 16-byte iNES header goes after ROM's header when its\n"
      "source's CRC-32 proves it, and standard error says so; its CRC-32 refuses any other file.\n"
      "An IPS proves nothing: it is applied as written, as every patcher applies it, unless\n"
      "--patch-layout says otherwise. When reading it as made on the other layout would change\n"
      "the team records differently, standard error lists both readings' changes.\n\n"
      "With --expect, ROM must have that CRC-32 or SHA-1, as a whole or after its header, or\n"
      "nothing is written; an IPS carries no checksum of its own.\n\n"
      "ROM may be a ZIP archive or a gzip file holding the ROM; the patched ROM is written out\n"
      "with --output, never into the archive.\n");
}

// Takes the source by value so that it can be moved into PlacePatch. The size and the layout must
// be taken before that move, as the source can't be relied on after it. The name is used for
// messages about the ROM; faults found in the try block name the patch instead.
ByteString ApplyCommand::Patched(const ByteString& patchBytes, ByteString source, const std::string& name,
                                 StandardStream& err) const {
  const std::size_t sourceSize = source.size();
  const RomLayout layout = patch::LayoutOfRom(source);
  CheckExpected(expect_, name, source, layout, "; nothing written");
  patch::Patched result = PlacePatch(std::move(source), layout, patchBytes, patch_, layout_, err).patched;
  try {
    // A cut is tested first so that it gets its own message rather than the general one on size.
    // With --output neither test applies, and the result may have a different length.
    if (inPlace_ && result.cutTo)
      throw patch::PatchError("the patch cuts the file to " + std::to_string(*result.cutTo) +
                              " bytes; --in-place keeps the size, use --output");
    // Equal sizes are required, so a 40976-byte ROM whose result has 40992 bytes is refused here.
    if (inPlace_ && result.target.size() != sourceSize)
      throw patch::PatchError("the patch changes the file's size (" + std::to_string(sourceSize) + " to " +
                              std::to_string(result.target.size()) +
                              " bytes); --in-place keeps the size, use --output");
    return std::move(result.target);
  } catch (const patch::PatchError& error) {
    // Rethrown as the command's own error with the patch file's name in front. PlacePatch stands
    // outside the try, so its exceptions pass through unchanged.
    throw DataError(AboutFile(patch_, error.what()).Text());
  }
}

int ApplyCommand::Run(StandardStream& out, StandardStream& err, Host& host) const {
  if (!inPlace_ && !output_.given()) throw UsageError("apply needs --output OUT or --in-place");
  // Comes before either input is read, so an output that is refused costs no patching.
  output_.RequireWritable(Inputs(), host);
  const ByteString patchBytes = ReadPatchFile(patch_, host);
  // The patch has to be in hand already, because RoomToApply works out from it how much room to
  // ask for when the ROM is read.
  if (!inPlace_) {
    RomFiles files(host, member_, MemberWayOut());
    const std::string rom = files.Taken(rom_);
    // Patched is an argument here, so it finishes before Write begins; if it throws, Write is
    // never called.
    output_.Write(Patched(patchBytes, ReadWholeRom(rom, files, patch::RoomToApply(patchBytes)), rom, err), out, host);
    return 0;
  }
  // The ROM is patched as read under the writers' lock, through the one handle that writes it, and
  // refused by its size there before it is read.
  const auto patched = [&](const ByteString& source) {
    // Looks at the head of the file alone, and min() keeps first() within a source shorter than
    // that. It must precede Patched, or an archive's packed bytes would be patched as if they were
    // the ROM.
    RefuseArchiveInPlace(rom_, std::span(source).first(std::min(source.size(), kFileKindHeadSize)),
                         "give --output " + RomFileNameOfMember(std::filesystem::path(rom_).stem().string()) +
                             " instead of --in-place to write the patched ROM beside it, or take the .nes out of it "
                             "first");
    return Patched(patchBytes, source, rom_, err);
  };
  // The callback holds patchBytes and err by reference, so it must not be kept beyond this call.
  WithRomNamed(rom_, [&] { RewriteInPlace(rom_, patched, host, &CheckRomSize); });
  return 0;
}

}  // namespace zelvano::cli
