/*
 * Builds the sentences shown to a user from the names, counts and reasons the callers pass in;
 * nothing here keeps state. A FileMessage pairs a name escaped by ShownName with a rest that
 * brings its own leading space or colon, so joining the two gives the whole sentence. The texts
 * have no closing period of their own, which lets them stand inside a longer message;
 * WithFinalPeriod adds one last. Limits in MiB are shifted down from bytes, while patch sizes and
 * file counts are spelled out through GroupedNumber.
 */
#include "core/message_text.h"

#include <cstdio>

#include "core/hex.h"
#include "core/team_table.h"

namespace zelvano {

FileMessage AboutFile(std::string_view name, std::string_view text) {
  return {ShownName(name), ": " + std::string(text)};
}

std::string WithFinalPeriod(std::string message) {
  // Plain char may be signed, and then a UTF-8 byte such as 0xC3 would count as negative and get
  // no period; the casts make it 195, above '.' at 46. The empty test comes first because back()
  // needs a character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) message += '.';
  return message;
}

std::string NotAnIntegerText(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

std::string NotAValueText(std::string_view value) {
  return std::string(value) + " is not in " + std::to_string(kMinValue) + " to " + std::to_string(kMaxValue);
}

std::string NotShownTeamText(std::string_view team) {
  return "Nothing saved: the values shown were not read from " + std::string(team) + " in this ROM";
}

FileMessage NoInesHeaderText(std::string_view name, std::string_view wayOut) {
  return {ShownName(name), " has no iNES header, so it is not opened as an NES ROM. " + std::string(wayOut)};
}

FileMessage HasInesHeaderText(std::string_view name, std::string_view wayOut) {
  return {ShownName(name), " has an iNES header, so it is not a dump without one. " + std::string(wayOut)};
}

FileMessage NotARomText(std::string_view name, std::string_view kind, std::string_view advice) {
  return {ShownName(name), " is " + std::string(kind) + ", not a ROM: " + std::string(advice)};
}

FileMessage LayoutInUseText(std::string_view name, RomLayout layout) {
  const std::string header = std::to_string(kInesHeaderSize) + "-byte";
  switch (layout) {
    case RomLayout::Headerless:
      return {ShownName(name), " is read as a dump without its " + header + " header: every record lies " +
                                   std::to_string(kInesHeaderSize) + " bytes earlier"};
    case RomLayout::WithTrainer:
      return {ShownName(name), " is read with its " + header + " iNES header and the " + std::to_string(kTrainerSize) +
                                   "-byte trainer it declares: every record lies " + std::to_string(kTrainerSize) +
                                   " bytes later"};
    // The usual layout shares the final return, which also gives a result for a value outside the
    // enumerators. With no default label, a compiler can warn when a new enumerator is not
    // handled.
    case RomLayout::WithHeader:
      break;
  }
  return {ShownName(name), " is read with its " + header + " iNES header"};
}

std::string TooLargeForRomText(std::uint64_t limit) {
  // Shifting by 20 divides by 1,048,576 and drops the remainder, so only a limit of whole MiB is
  // shown exactly: 4,194,304 gives 4, but 1,572,864 gives 1.
  return "The file is larger than " + std::to_string(limit >> 20) + " MiB, too large for an NES ROM";
}

// `team` and `characteristic` count from 0 and go through at(), so an index outside the tables
// throws, a negative one included, since the cast makes it huge. `member` is only printed, not
// checked.
std::string ValueNameText(int team, int member, int characteristic) {
  return std::string(kTeamNames.at(static_cast<std::size_t>(team))) + " member " + std::to_string(member) + " " +
         std::string(kCharacteristicNames.at(static_cast<std::size_t>(characteristic)));
}

std::string ChangedCountText(std::size_t count) {
  return count == 1 ? "1 value changed" : std::to_string(count) + " values changed";
}

std::string NoValuesChangedText() { return "No values changed"; }

std::string GroupedNumber(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // 1073741824 has ten digits, so commas come before indexes 1, 4 and 7, with 9, 6 and 3 digits
    // left; the test on `i` keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string TooLargeForPatchText(std::uint64_t limit) {
  return "The file is larger than " + std::to_string(limit >> 20) + " MiB, too large for a patch of an NES ROM";
}

std::string PatchResultTooLargeText(std::uint64_t size, std::uint64_t limit) {
  return "The patch would make a file of " + GroupedNumber(size) + " bytes, larger than " +
         std::to_string(limit >> 20) + " MiB, too large for an NES ROM";
}

std::string PatchSourceTooLargeText(std::uint64_t size, std::uint64_t limit) {
  return "The patch is for a file of " + GroupedNumber(size) + " bytes, larger than " + std::to_string(limit >> 20) +
         " MiB, too large for an NES ROM";
}

std::string ArchiveMemberName(std::string_view archive, std::string_view member) {
  return std::string(archive) + ":" + std::string(member);
}

FileMessage SplitArchiveText(std::string_view name) {
  return {ShownName(name), " is one part of a split archive: join the parts into one archive first"};
}

FileMessage DamagedArchiveText(std::string_view name, std::string_view why) {
  return {ShownName(name),
          " is damaged" + (why.empty() ? "" : " (" + std::string(why) + ")") + ", so nothing is taken from it"};
}

FileMessage CutShortArchiveText(std::string_view name) {
  return {ShownName(name), " is cut short, so nothing is taken from it"};
}

// Only `archive` goes through ShownName here. `member` is inserted as it comes, so the caller has
// to pass it already escaped, as the archive reader does; this matters most for a name refused for
// its control characters.
FileMessage HostileMemberText(std::string_view archive, std::string_view member, std::string_view why) {
  return {ShownName(archive),
          " holds a file named " + std::string(member) + ", which " + std::string(why) + "; nothing is taken from it"};
}

FileMessage TooManyFilesText(std::string_view archive, std::uint64_t limit) {
  return {ShownName(archive),
          " lists more than " + GroupedNumber(limit) + " files, more than any set of ROMs; nothing is taken from it"};
}

FileMessage LongMemberNameText(std::string_view archive, std::uint64_t limit) {
  return {ShownName(archive),
          " holds a file whose name is longer than " + GroupedNumber(limit) + " bytes; nothing is taken from it"};
}

FileMessage EncryptedMemberText(std::string_view name) {
  return {ShownName(name), " is encrypted: take it out of the archive with its password first"};
}

// The methods in brackets repeat what Entry::readable() accepts in rom_archive.cpp, so the two
// have to change together.
FileMessage MemberMethodText(std::string_view name, unsigned method) {
  return {ShownName(name),
          " is compressed with method " + std::to_string(method) +
              ", which is not read here (stored and deflated files are): take it out of the archive first"};
}

FileMessage MemberTooLargeText(std::string_view name, std::uint64_t limit) {
  return {ShownName(name), " inflates to more than " + std::to_string(limit >> 20) + " MiB, too large for an NES ROM"};
}

FileMessage MemberCrcText(std::string_view name, std::uint32_t actual, std::uint32_t expected) {
  return {ShownName(name), " is damaged: its CRC-32 is " + CrcText(actual) + ", the archive says " + CrcText(expected)};
}

FileMessage NoRomInArchiveText(std::string_view archive, std::uint64_t files, bool headerless, std::uint64_t unread) {
  if (files == 0) return {ShownName(archive), " holds no file"};
  const std::string count = files == 1 ? "its one file" : "its " + GroupedNumber(files) + " files";
  // The wording follows the count. For a usual ROM, one file gives "its one file has no iNES
  // header" and 12 give "none of its 12 files has an iNES header"; for a dump, 12 give "each of
  // its 12 files has a signature of another kind".
  std::string text =
      headerless
          ? " holds no dump without a header: " + (files == 1 ? count : "each of " + count) +
                " has a signature of another kind"
          : " holds no NES ROM: " + (files == 1 ? count + " has no" : "none of " + count + " has an") + " iNES header";
  // These files are already counted in `files`, so the bracket qualifies the claim before it; two
  // of them give "(2 cannot be looked into: they are encrypted or compressed another way)".
  if (unread > 0)
    text += " (" +
            (unread == 1 ? std::string("1 cannot be looked into: it is")
                         : GroupedNumber(unread) + " cannot be looked into: they are") +
            " encrypted or compressed another way)";
  return {ShownName(archive), text};
}

FileMessage SeveralRomsText(std::string_view archive, std::size_t count, std::string_view wayOut) {
  return {ShownName(archive), " holds " + GroupedNumber(count) + " NES ROMs; " + std::string(wayOut)};
}

FileMessage NoSuchMemberText(std::string_view archive, std::string_view member) {
  return {ShownName(archive), " holds no file named " + ShownName(member)};
}

FileMessage ArchiveInPlaceText(std::string_view name, std::string_view kind, std::string_view wayOut) {
  return {ShownName(name),
          " is " + std::string(kind) + ", and a ROM inside an archive is not changed in place: " + std::string(wayOut)};
}

std::string PlayingText(std::string_view rom, std::string_view emulator) {
  return "Playing " + ShownName(rom) + " in " + ShownName(emulator) +
         "; it starts again whenever the team records change (Ctrl-C ends both)";
}

std::string PlayRestartedText(std::string_view emulator, std::string_view rom) {
  return ShownName(emulator) + " started again on " + ShownName(rom);
}

FileMessage RecordsAsTheyWereText(std::string_view rom, std::string_view emulator, bool back) {
  return {ShownName(rom),
          (back ? " is back, its team records as they were; " : " was written, but not its team records; ") +
              ShownName(emulator) + " goes on"};
}

FileMessage RomRemovedText(std::string_view rom) {
  return {ShownName(rom), " was removed; waiting for it to come back"};
}

// A semicolon follows `why`, so it has to come without its closing period.
std::string RomNotPlayableText(std::string_view why, std::string_view rom) {
  return std::string(why) + "; waiting for " + ShownName(rom) + " to change";
}

std::string ProgramEndText(std::string_view program, const host::ProgramEnd& end) {
  // The signal is tested first, since `code` is used only for a program that exited by itself.
  if (end.signalled) return ShownName(program) + " was ended by " + end.signal;
  const auto code = static_cast<unsigned long>(end.code);
  std::string status = std::to_string(code);
  if (code >= 0x10000) {
    // A Windows status such as an access violation reads as its documentation writes it.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    status.clear();
    // Takes four bits at a time from the top, eight digits in all, so leading zeros stay: 0x10000
    // becomes 0x00010000, while 65535 is below the threshold and stays decimal. Bits above the low
    // 32 are not shown.
    for (int shift = 28; shift >= 0; shift -= 4) status += kDigits[(code >> shift) & 0xF];
    status = "0x" + status;
  }
  return ShownName(program) + " exited with status " + status;
}

std::string ProgramNotStartedText(std::string_view program, std::string_view reason) {
  return ShownName(program) + " could not be started: " + std::string(reason);
}

FileMessage NotWatchedText(std::string_view path, std::string_view reason) {
  return {ShownName(path), " cannot be watched: " + std::string(reason)};
}

std::string EmulatorNotFoundText(std::string_view name, std::string_view from, bool withFolder) {
  return "the emulator '" + std::string(name) + "' (" + std::string(from) + ")" +
         (withFolder ? " does not exist" : " is not on PATH");
}

// The period after `searched` is added here, so it must not bring its own.
std::string NoEmulatorText(std::string_view searched, std::string_view wayOut) {
  return "No emulator found: " + std::string(searched) + ". " + std::string(wayOut);
}

}  // namespace zelvano
