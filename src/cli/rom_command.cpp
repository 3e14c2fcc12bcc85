#include "cli/rom_command.h"

#include "cli/usage_error.h"
#include "core/rom_files.h"

namespace zelvano::cli {

RomCommand::RomCommand(CLI::App& program, const std::string& name, const std::string& description, RomUse use,
                       const RomArgument& argument)
    : Command(program, name, description), use_(use) {
  AddRomOptions(parser(), rom_, use, argument);
}

int RomCommand::Run(StandardStream& out, Host& host) const {
  RomFiles files(host, rom_.member, MemberWayOut());
  LayoutWayOut wayOut = CommandLineWayOut();
  if (use_ == RomUse::Write) wayOut.archiveInPlace = InPlaceArchiveWayOut();
  RomOptions taken = rom_;
  // A command that reads the file as it is looks at it first: the ROM inside an archive is
  // taken out only when the look says the file is one.
  const Admission admission = RomAdmission(rom_, use_);
  if (admission == Admission::AnyFile && use_ != RomUse::Write) taken.rom = files.Taken(rom_.rom, rom_.request());
  EditingSession session;
  try {
    session = EditingSession(taken.file(files), admission, wayOut);
  } catch (const OtherKindError& error) {
    if (use_ == RomUse::Write || !IsRomArchive(error.kind()) || taken.rom != rom_.rom) throw;
    // A ROM inside an archive is read from memory, through the same steps as any other.
    taken.rom = files.Taken(rom_.rom, rom_.request());
    session = EditingSession(taken.file(files), admission, wayOut);
  }
  // A name to take out of an archive says nothing of a file that is none.
  if (!rom_.member.empty() && use_ == RomUse::Read && files.OriginOf(taken.rom).archive.empty())
    throw UsageError("--member names a file inside an archive, and " + rom_.rom + " is no ZIP or gzip file");
  return RunOnRom(session, out, files);
}

}  // namespace zelvano::cli
