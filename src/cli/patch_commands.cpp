/*
 * Makes a patch from two files of equal size, or applies one to a ROM. Both functions check a new
 * output's name before reading, work on whole files in memory, and turn patch errors into data
 * errors that name the file concerned. ApplyPatch puts its patching step in one lambda, which
 * serves both the new file and the in-place rewrite.
 */
#include "patch_commands.h"

#include "bps.h"
#include "data_error.h"
#include "in_place_write.h"
#include "ips.h"
#include "table_edit.h"

namespace zelvano::cli {

int MakePatch(const RomOptions& rom, const PatchArguments& args) {
  // An explicit format wins. Otherwise the lower-cased name decides, so "FIX.IPS" gives ips, and a
  // name with neither ending leaves format empty and is refused below.
  std::string format = args.format;
  if (format.empty()) {
    const std::string name = Lower(args.output);
    if (name.ends_with(".ips")) format = "ips";
    if (name.ends_with(".bps")) format = "bps";
  }
  if (format.empty())
    throw UsageError("cannot tell the patch format of " + args.output +
                     " from its name (.ips, .bps); give --format ips|bps");
  RequireNewOutput(args.output, rom.force, {args.original, args.edited});
  const ByteString original = ReadBytes(args.original);
  const ByteString edited = ReadBytes(args.edited);
  // Checked even with --whole. The comparison below also needs it, since it indexes edited by the
  // original's length.
  if (original.size() != edited.size())
    throw DataError(args.original + " and " + args.edited + " differ in size (" +
                    std::to_string(original.size()) + " and " + std::to_string(edited.size()) + " bytes)");
  if (!args.whole) {
    const auto first = static_cast<std::size_t>(TeamOffset(0, rom.layout()));
    const std::size_t end = first + kTeamCount * kTeamRecordSize;
    std::size_t outside = 0;
    std::size_t firstOutside = 0;
    // Counts every difference outside [first, end) but keeps only the first position: outside is 0
    // just once when the post-increment runs.
    for (std::size_t i = 0; i < original.size(); ++i)
      if (original[i] != edited[i] && (i < first || i >= end) && outside++ == 0) firstOutside = i;
    if (outside > 0)
      throw DataError(std::to_string(outside) + (outside == 1 ? " byte differs" : " bytes differ") +
                      " outside the team records, the first at " + Hex(firstOutside) +
                      "; --whole makes a patch of every difference");
  }
  try {
    WriteBytes(args.output, format == "ips" ? patch::MakeIps(original, edited) : patch::MakeBps(original, edited),
               rom.force);
  } catch (const patch::PatchError& error) {
    throw DataError(args.output + ": " + error.what());
  }
  return 0;
}

int ApplyPatch(const RomOptions& rom, const PatchArguments& args) {
  if (!args.inPlace) RequireNewOutput(args.output, rom.force, {rom.rom, args.patchFile});
  // Read once, before the ROM; the lambda below holds it by reference and runs within this
  // function.
  const ByteString patchBytes = ReadBytes(args.patchFile);
  // The ROM as it is when written: for --in-place, as read under the writers' lock.
  const auto patched = [&](const ByteString& source) {
    ByteString target;
    try {
      if (patch::IsIps(patchBytes)) {
        const patch::IpsPatch ips = patch::ReadIps(patchBytes);
        // An IPS that states a cut length is refused in place before it is applied, even if that
        // length equals the ROM's present size.
        if (args.inPlace && ips.truncateTo)
          throw patch::PatchError("the patch cuts the file to " + std::to_string(*ips.truncateTo) +
                                  " bytes; --in-place keeps the size, use --output");
        target = patch::ApplyIps(source, ips);
      } else if (patch::IsBps(patchBytes)) {
        target = patch::ApplyBps(source, patchBytes);
      } else {
        throw patch::PatchError("not an IPS or BPS patch");
      }
      // Catches the growth or shrinkage that shows only after applying, such as a BPS whose target
      // size differs from the source's. It throws inside the try, so the message gets the patch
      // file's name too.
      if (args.inPlace && target.size() != source.size())
        throw patch::PatchError("the patch changes the file's size (" + std::to_string(source.size()) + " to " +
                                std::to_string(target.size()) + " bytes); --in-place keeps the size, use --output");
    } catch (const patch::PatchError& error) {
      throw DataError(args.patchFile + ": " + error.what());
    }
    return target;
  };

  if (!args.inPlace) {
    // The ROM is read and patched in full before WriteBytes is called, so a patch that fails
    // leaves the output as it was.
    WriteBytes(args.output, patched(ReadBytes(rom.rom)), rom.force);
    return 0;
  }
  try {
    RewriteInPlace(rom.rom, patched);
  } catch (const RomIoError& error) {
    FailOn(rom.rom, error);
  } catch (const InPlaceError& error) {
    throw DataError(rom.rom + ": " + error.what());
  }
  return 0;
}

}  // namespace zelvano::cli
