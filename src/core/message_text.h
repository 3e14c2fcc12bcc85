#pragma once

// Every text the core puts in front of a user, and the one rule for how a message ends, so that
// the window, the command line and the page word each failure alike.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The host's own failures are worded beside it, in the same way, and file names are shown by the
// one rule beneath both.
#include "host/escaped_text.h"
#include "host/host_error_text.h"
#include "host/process_host.h"

#include "core/rom_layout.h"

namespace zelvano {

// A sentence that starts with a file's name, kept in its two parts: the command line writes it
// whole, the page draws the name apart (cut to its width, whole in its tooltip).
struct FileMessage {
  std::string name;
  std::string rest;  // what follows the name, from the character after it: ": File not found"

  // The sentence whole.
  std::string Text() const { return name + rest; }
};

// "<name>: <text>": what is said of the file `name`, the one way a message is put after the name
// of the file it concerns.
FileMessage AboutFile(std::string_view name, std::string_view text);

// A message as shown: "." is added unless the text is empty or its last character sorts at or
// before "." (bytes compared unsigned, so a text ending in any non-ASCII character gets one).
std::string WithFinalPeriod(std::string message);

// "'<text>' is not a valid integer value".
std::string NotAnIntegerText(std::string_view text);

// "<value> is not in 0 to 255", the value as it was written.
std::string NotAValueText(std::string_view value);

// "Nothing saved: the values shown were not read from <team> in this ROM".
std::string NotShownTeamText(std::string_view team);

// Every text here that names a file, AboutFile's among them, shows the name by ShownName
// (host/escaped_text.h).

// "<name> has no iNES header, so it is not opened as an NES ROM. <wayOut>": the way out is the
// front end's own (a flag, a box to tick).
FileMessage NoInesHeaderText(std::string_view name, std::string_view wayOut);

// "<name> has an iNES header, so it is not a dump without one. <wayOut>".
FileMessage HasInesHeaderText(std::string_view name, std::string_view wayOut);

// "<name> is <kind>, not a ROM: <advice>", as "demo.zip is a ZIP archive, not a ROM: take the
// .nes out of it first" (file_kind.h's description and advice).
FileMessage NotARomText(std::string_view name, std::string_view kind, std::string_view advice);

// "<name> is read with its 16-byte iNES header", "<name> is read as a dump without its 16-byte
// header: every record lies 16 bytes earlier", or "<name> is read with its 16-byte iNES header
// and the 512-byte trainer it declares: every record lies 512 bytes later": the layout in use, as
// a front end shows it.
FileMessage LayoutInUseText(std::string_view name, RomLayout layout);

// "The file is larger than <limit in MiB> MiB, too large for an NES ROM".
std::string TooLargeForRomText(std::uint64_t limit);

// One team value as messages name it: "Reihou member 2 SPEED" (team 0 to 4, member 1 to 5,
// characteristic 0 HP to 3 DEFENSE).
std::string ValueNameText(int team, int member, int characteristic);

// "1 value changed", "<count> values changed": how many values differ from the ROM as opened.
std::string ChangedCountText(std::size_t count);

// "No values changed": what an edit that changes nothing says.
std::string NoValuesChangedText();

// A count as people read it: "1,073,741,824".
std::string GroupedNumber(std::uint64_t value);

// "The file is larger than <limit in MiB> MiB, too large for a patch of an NES ROM".
std::string TooLargeForPatchText(std::uint64_t limit);

// "The patch would make a file of <size> bytes, larger than <limit in MiB> MiB, too large for an
// NES ROM".
std::string PatchResultTooLargeText(std::uint64_t size, std::uint64_t limit);

// "The patch is for a file of <size> bytes, larger than <limit in MiB> MiB, too large for an NES
// ROM".
std::string PatchSourceTooLargeText(std::uint64_t size, std::uint64_t limit);

// A file inside an archive as messages name it: "game.zip:Game (J).nes".
std::string ArchiveMemberName(std::string_view archive, std::string_view member);

// "<name> is one part of a split archive: join the parts into one archive first".
FileMessage SplitArchiveText(std::string_view name);

// "<name> is damaged (<why>), so nothing is taken from it"; `why` empty: "<name> is damaged, ...".
FileMessage DamagedArchiveText(std::string_view name, std::string_view why);

// "<name> is cut short, so nothing is taken from it".
FileMessage CutShortArchiveText(std::string_view name);

// "<archive> holds a file named <member>, which <why>; nothing is taken from it", as "which
// climbs out of its folder with ..".
FileMessage HostileMemberText(std::string_view archive, std::string_view member, std::string_view why);

// "<archive> lists more than <limit> files, more than any set of ROMs; nothing is taken from it".
FileMessage TooManyFilesText(std::string_view archive, std::uint64_t limit);

// "<archive> holds a file whose name is longer than <limit> bytes; nothing is taken from it".
FileMessage LongMemberNameText(std::string_view archive, std::uint64_t limit);

// "<name> is encrypted: take it out of the archive with its password first".
FileMessage EncryptedMemberText(std::string_view name);

// "<name> is compressed with method <method>, which is not read here (stored and deflated files
// are): take it out of the archive first".
FileMessage MemberMethodText(std::string_view name, unsigned method);

// "<name> inflates to more than <limit in MiB> MiB, too large for an NES ROM".
FileMessage MemberTooLargeText(std::string_view name, std::uint64_t limit);

// "<name> is damaged: its CRC-32 is <actual>, the archive says <expected>".
FileMessage MemberCrcText(std::string_view name, std::uint32_t actual, std::uint32_t expected);

// "<archive> holds no file" when `files` is 0; else "<archive> holds no NES ROM: none of its
// <files> files has an iNES header", or for a dump without one "<archive> holds no dump without
// a header: each of its <files> files has a signature of another kind"; `unread` of them that
// could not be looked into (encrypted, or compressed another way) are said in brackets.
FileMessage NoRomInArchiveText(std::string_view archive, std::uint64_t files, bool headerless, std::uint64_t unread);

// "<archive> holds <count> NES ROMs; <wayOut>", the way out being the front end's own ("--member
// NAME picks one").
FileMessage SeveralRomsText(std::string_view archive, std::size_t count, std::string_view wayOut);

// "<archive> holds no file named <member>".
FileMessage NoSuchMemberText(std::string_view archive, std::string_view member);

// "<name> is <kind>, and a ROM inside an archive is not changed in place: <wayOut>".
FileMessage ArchiveInPlaceText(std::string_view name, std::string_view kind, std::string_view wayOut);

// Playing a ROM in an emulator that is started again whenever the team records change.

// "Playing <rom> in <emulator>; it starts again whenever the team records change (Ctrl-C ends
// both)".
std::string PlayingText(std::string_view rom, std::string_view emulator);

// "<emulator> started again on <rom>".
std::string PlayRestartedText(std::string_view emulator, std::string_view rom);

// "<rom> was written, but not its team records; <emulator> goes on", or, for a ROM that was
// removed and is back, "<rom> is back, its team records as they were; <emulator> goes on".
FileMessage RecordsAsTheyWereText(std::string_view rom, std::string_view emulator, bool back);

// "<rom> was removed; waiting for it to come back".
FileMessage RomRemovedText(std::string_view rom);

// "<why>; waiting for <rom> to change": the file is there but cannot be played as it is now.
std::string RomNotPlayableText(std::string_view why, std::string_view rom);

// "<program> exited with status 3" (a Windows status from 0x10000 up in hexadecimal:
// "0xC0000005"), or "<program> was ended by SIGSEGV".
std::string ProgramEndText(std::string_view program, const host::ProgramEnd& end);

// "<program> could not be started: <reason>".
std::string ProgramNotStartedText(std::string_view program, std::string_view reason);

// "<path> cannot be watched: <reason>".
FileMessage NotWatchedText(std::string_view path, std::string_view reason);

// "the emulator '<name>' (<from>) is not on PATH", or, named with a folder, "the emulator
// '<name>' (<from>) does not exist"; `from` says where the name came from ("--emulator").
std::string EmulatorNotFoundText(std::string_view name, std::string_view from, bool withFolder);

// "No emulator found: <searched>. <wayOut>": what was looked for, and the front end's ways to
// name one.
std::string NoEmulatorText(std::string_view searched, std::string_view wayOut);

}  // namespace zelvano
