#include "cli/rom_command.h"

#include "cli/usage_error.h"
#include "core/rom_files.h"

namespace zelvano::cli {

RomCommand::RomCommand(CLI::App& command, const std::string& description, RomUse use, const RomArgument& argument)
    : Command(command, description), use_(use) {
  AddRomOptions(parser(), rom_, use, argument);
}

EditingSession RomCommand::TakenRom(RomOptions options, Admission admission, const LayoutWayOut& wayOut, bool archives,
                                    RomFiles& files, std::optional<FileOpening> opening) {
  if (admission == Admission::AnyFile) {
    if (!archives) {
      if (wayOut.archiveInPlace.empty()) return EditingSession(options.file(files), admission, wayOut);
      // Written at the usual offsets, as --force asks, an archive would be damaged, not edited.
      FileOpening look = opening ? std::move(*opening) : options.file(files).ReadOpening(options.request());
      RefuseArchiveInPlace(options.rom, look.head, wayOut.archiveInPlace);
      return EditingSession(options.file(files), std::move(look), admission, wayOut);
    }
    // Any file is read as it is, but for an archive, which the same look tells.
    FileOpening look = opening ? std::move(*opening) : options.file(files).ReadOpening(options.request());
    if (!IsRomArchive(KindOfHead(look.head)))
      return EditingSession(options.file(files), std::move(look), admission, wayOut);
    options.rom = files.Taken(options.rom, options.request());
    return EditingSession(options.file(files), admission, wayOut);
  }
  try {
    return opening ? EditingSession(options.file(files), std::move(*opening), admission, wayOut)
                   : EditingSession(options.file(files), admission, wayOut);
  } catch (const OtherKindError& error) {
    if (!archives || !IsRomArchive(error.kind())) throw;
  }
  // A ROM inside an archive is read from memory, through the same steps as any other.
  options.rom = files.Taken(options.rom, options.request());
  return EditingSession(options.file(files), admission, wayOut);
}

int RomCommand::Run(StandardStream& out, StandardStream& err, Host& host) const {
  RomFiles files(host, rom_.member, MemberWayOut());
  LayoutWayOut wayOut = CommandLineWayOut();
  if (use_ == RomUse::Write) wayOut.archiveInPlace = InPlaceArchiveWayOut();
  const EditingSession session = TakenRom(rom_, RomAdmission(rom_, use_), wayOut, use_ != RomUse::Write, files);
  // A name to take out of an archive says nothing of a file that is none.
  if (!rom_.member.empty() && use_ == RomUse::Read && files.OriginOf(session.file().path()).archive.empty())
    throw UsageError("--member names a file inside an archive, and " + rom_.rom + " is no ZIP or gzip file");
  return RunOnRom(session, out, err, files);
}

}  // namespace zelvano::cli
