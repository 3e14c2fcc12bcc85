// What a file is decides whether a command reads or writes its records: the real zelvano-teams
// on real files of each kind.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/named_row.h"

namespace zelvano::testing {
namespace {

using namespace std::string_literals;

// Runs the record commands on files that differ in their first bytes and checks the exit status,
// the exact error text and the bytes left on disk. RecordCommands turns one file name into the
// command lines for show, export, diff, set and import, so a refusal is checked for reading and
// writing alike. The parameterised tests at the end lay another format's signature over the same
// headerless dump. A test that uses RecordCommands must write edit.csv first, because the import
// line names it.
class FileKinds : public EditedRomProgram {
protected:
  // The sample ROM without its 16-byte header: every record 16 bytes earlier.
  static Bytes Dump() {
    Bytes dump = SampleRom();
    // The table moves from 0x1AC85 to 0x1AC75. SampleRom has 64 bytes after the table, so 48
    // remain past the usual table end and a forced read at the usual offsets still finds a whole
    // table.
    dump.erase(dump.begin(), dump.begin() + 16);
    return dump;
  }
};

// Every command that reads the records, on the file `rom`, with `extra` options.
std::vector<std::vector<std::string>> RecordCommands(const std::string& rom, const std::string& extra = "") {
  std::vector<std::vector<std::string>> commands = {{"show", rom},
                                                    {"export", rom, "--format", "csv"},
                                                    {"diff", rom, "clean.nes"},
                                                    {"set", rom, "reihou", "2", "speed", "60"},
                                                    {"import", rom, "edit.csv"}};
  // An empty `extra` must add nothing: pushed as it is, it would reach the program as an empty
  // argument.
  if (!extra.empty())
    for (auto& command : commands) command.push_back(extra);
  return commands;
}

// Compared with the whole of standard error, final newline included, so it fits only a file called
// dump.bin.
const std::string kDumpRefusal =
    "zelvano-teams: dump.bin has no iNES header, so it is not opened as an NES ROM. If it is a dump without its "
    "16-byte header, give --headerless; --force reads it at the usual offsets anyway.\n";

TEST_F(FileKinds, ReadingCommandsRefuseAFileWithoutTheInesSignatureAsWritingOnesDo) {
  WriteFile(At("dump.bin"), Dump());
  // One letter is no team table, but the text expected below speaks of the ROM alone: a complaint
  // about edit.csv in its place would fail the test.
  WriteFile(At("edit.csv"), {'x'});
  for (const auto& command : RecordCommands("dump.bin")) {
    const ProgramRun run = Run(command);
    // diff exits with 1 when the files differ, so its trouble is 2; the other commands report
    // failure as 1.
    EXPECT_EQ(run.status, command[0] == "diff" ? 2 : 1) << command[0];
    EXPECT_EQ(run.out, "") << command[0];
    EXPECT_EQ(run.err, kDumpRefusal) << command[0];
  }
  // The second file of diff is admitted by the same rule.
  EXPECT_EQ(Run({"diff", "clean.nes", "dump.bin"}).err, kDumpRefusal);
  // set and import were among the commands, so this shows that neither wrote before refusing.
  EXPECT_EQ(ReadFile(At("dump.bin")), Dump());
}

TEST_F(FileKinds, HeaderlessReadsTheDumpSixteenBytesEarlierAndForceAtTheUsualOffsets) {
  WriteFile(At("dump.bin"), Dump());
  const ProgramRun headerless = Run({"export", "dump.bin", "--headerless", "--format", "csv"});
  ASSERT_EQ(headerless.status, 0) << headerless.err;
  // The same records lie 16 bytes apart in the two files, so equal exports mean the shift was
  // applied.
  EXPECT_EQ(headerless.out, Run({"export", "game.nes", "--format", "csv"}).out);
  // Forced, the dump is read where a ROM with its header holds the records.
  Bytes signedDump = Dump();
  // Four bytes at the very start, far from the table, let the copy pass as a ROM without moving
  // anything. Its plain export is then the reference for the forced one.
  std::copy_n("NES\x1A", 4, signedDump.begin());
  WriteFile(At("signed.nes"), signedDump);
  const ProgramRun forced = Run({"export", "dump.bin", "--force", "--format", "csv"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, Run({"export", "signed.nes", "--format", "csv"}).out);
  // Guards the two equalities above: if both options read at the same place, the exports would be
  // alike.
  EXPECT_NE(forced.out, headerless.out);
  // The files differ only in the first four bytes, which are outside the team records, so diff
  // finds nothing to report.
  EXPECT_EQ(Run({"diff", "dump.bin", "signed.nes", "--force"}).status, 0);
  // The two options ask for different offsets; given together they are a usage error, with status
  // 2.
  EXPECT_EQ(Run({"show", "dump.bin", "--headerless", "--force"}).status, 2);
}

// --force means the usual offsets in every command, a patch's diff too: a file without the iNES
// signature is not read as a dump there.
TEST_F(FileKinds, ForceReadsAPatchsEffectAtTheUsualOffsets) {
  WriteFile(At("dump.bin"), Dump());
  Bytes signedDump = Dump();
  std::copy_n("NES\x1A", 4, signedDump.begin());
  WriteFile(At("signed.nes"), signedDump);
  signedDump[StatOffset(2, 2, 1)] = 60;
  WriteFile(At("signed-edited.nes"), signedDump);
  ASSERT_EQ(Run({"patch", "signed.nes", "signed-edited.nes", "--output", "speed.ips"}).status, 0);
  const std::string line = "Reihou member 2 SPEED: " + std::to_string(Dump()[StatOffset(2, 2, 1)]) + " -> 60\n";
  const ProgramRun forced = Run({"diff", "dump.bin", "speed.ips", "--force"});
  EXPECT_EQ(forced.status, 1) << forced.err;
  EXPECT_EQ(forced.out, line);
  EXPECT_EQ(Run({"diff", "signed.nes", "speed.ips"}).out, line);
  EXPECT_EQ(ReadFile(At("dump.bin")), Dump());
}

// A header whose flags declare a trainer (byte 6, bit 2) is followed by its 512 bytes, and the
// game's data, the team records with it, comes after them: every command reads and writes there.
TEST_F(FileKinds, ATrainerTheHeaderDeclaresPutsTheRecords512BytesLater) {
  const Bytes rom = SampleRom();
  Bytes trainer(rom.begin(), rom.begin() + 16);
  trainer[6] |= 0x04;
  trainer.insert(trainer.end(), 512, 0xEE);
  trainer.insert(trainer.end(), rom.begin() + 16, rom.end());
  // Where the records would lie without the trainer, other bytes of the game.
  std::fill(trainer.begin() + kTableStart, trainer.begin() + kTableEnd, 0xEE);
  WriteFile(At("trainer.nes"), trainer);
  WriteFile(At("kept.nes"), trainer);
  const std::string csv = Run({"export", "game.nes", "--format", "csv"}).out;
  EXPECT_EQ(Run({"export", "trainer.nes", "--format", "csv"}).out, csv);
  EXPECT_NE(Run({"export", "trainer.nes", "--format", "csv", "--force"}).out, csv);  // the usual offsets
  EXPECT_EQ(Run({"diff", "trainer.nes", "game.nes"}).status, 0);

  const ProgramRun set = Run({"set", "trainer.nes", "reihou", "2", "speed", "60", "--undo-patch", "undo.ips"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Differences(trainer, ReadFile(At("trainer.nes"))),
            (std::map<std::size_t, int>{{StatOffset(2, 2, 1) + 512, 60}}));
  // A patch of the records alone, and what it does, are found there too.
  const ProgramRun patch = Run({"patch", "kept.nes", "trainer.nes", "--output", "speed.bps"});
  ASSERT_EQ(patch.status, 0) << patch.err;
  const ProgramRun diff = Run({"diff", "kept.nes", "speed.bps"});
  EXPECT_EQ(diff.out, "Reihou member 2 SPEED: " + std::to_string(rom[StatOffset(2, 2, 1)]) +
                          " -> 60\nspeed.bps was made for this file\n");
  ASSERT_EQ(Run({"apply", "trainer.nes", "undo.ips", "--in-place"}).status, 0);
  EXPECT_EQ(ReadFile(At("trainer.nes")), trainer);
}

TEST_F(FileKinds, HeaderlessIsRefusedOnAFileWithTheInesSignature) {
  // NES 2.0 marks byte 7; it is an iNES header all the same.
  Bytes nes20 = SampleRom();
  nes20[7] = 0x08;
  WriteFile(At("nes20.nes"), nes20);
  // Only the column titles, with no member row.
  WriteFile(At("edit.csv"), {'t', 'e', 'a', 'm', ',', 'm', 'e', 'm', 'b', 'e', 'r', ',', 'h', 'p', '\n'});
  for (const std::string rom : {"game.nes", "nes20.nes"}) {
    // Read per file, since nes20.nes differs from the sample in byte 7.
    const Bytes before = ReadFile(At(rom));
    for (const auto& command : RecordCommands(rom, "--headerless")) {
      const ProgramRun run = Run(command);
      EXPECT_EQ(run.status, command[0] == "diff" ? 2 : 1) << rom << " " << command[0];
      EXPECT_EQ(run.err, "zelvano-teams: " + rom +
                             " has an iNES header, so it is not a dump without one. Leave out --headerless.\n")
          << command[0];
    }
    EXPECT_EQ(ReadFile(At(rom)), before);
    // The same command without --headerless must succeed, so the refusals above came from the
    // option and not from the file.
    const ProgramRun usual = Run({"set", rom, "reihou", "2", "speed", "60"});
    EXPECT_EQ(usual.status, 0) << usual.err;
    // Offsets are the usual ones: team 2, member 2, speed is 0x1AC85 + 2 * 20 + 1 * 4 + 1, and no
    // other byte may change.
    EXPECT_EQ(Differences(before, ReadFile(At(rom))), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}}));
  }
}

// Every way the command line takes a ROM or a patch, given the path `node`.
std::vector<std::vector<std::string>> NodeCommands(const std::string& node) {
  return {{"show", node},
          {"set", node, "reihou", "2", "speed", "60"},
          {"diff", "game.nes", node},
          {"patch", node, "game.nes", "--output", "p.ips"},
          {"apply", node, "change.ips", "--output", "out.nes"},
          {"apply", "game.nes", node, "--output", "out.nes"},
          {"apply", node, "change.ips", "--in-place"},
          {"merge", "game.nes", node, "--output", "out.nes"}};
}

// A path that names no regular file is said to be what it is, as ROM or as patch, where "File
// access denied" once left the user to guess (the window keeps that text).
TEST_F(FileKinds, AFolderAPipeOrADeviceIsNamedAsWhatItIs) {
  ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.ips"}).status, 0);
  std::filesystem::create_directory(At("folder.nes"));
  std::vector<std::pair<std::string, std::string>> nodes = {{"folder.nes", "a folder"}};
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(At("pipe.nes").c_str(), 0666), 0);
  nodes.push_back({"pipe.nes", "a pipe (a FIFO)"});
  // A device made here, never one of the system's.
  if (::mknod(At("null.nes").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    nodes.push_back({"null.nes", "a device"});
  else
    std::cout << "no device node made here (" << std::strerror(errno) << "); the device is left out\n";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = At("socket.nes");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  nodes.push_back({"socket.nes", "a socket"});
#endif
  const Bytes game = ReadFile(rom_);
  for (const auto& [node, kind] : nodes)
    for (const auto& command : NodeCommands(node)) {
      const ProgramRun run = Run(command);
      EXPECT_EQ(run.status, command[0] == "diff" ? 2 : 1) << node << " " << command[0];
      EXPECT_EQ(run.err, "zelvano-teams: " + node + " is " + kind + ", not a file.\n") << command[0];
      EXPECT_FALSE(std::filesystem::exists(At("out.nes"))) << node << " " << command[0];
      EXPECT_EQ(ReadFile(rom_), game);
    }
#ifndef _WIN32
  ::close(listener);
#endif
}

// One row for each foreign format; `name` becomes the end of the test's name, so it must be unique
// and hold only letters and digits.
struct OtherKind {
  const char* name;
  std::string file;
  // A std::string and not a C string, because a signature may contain a zero byte.
  std::string signature;
  std::string message;  // after "zelvano-teams: <file> is "
};
using testing::PrintTo;

class AFileOfAnotherKind : public FileKinds, public ::testing::WithParamInterface<OtherKind> {};

// Named as what it is, with or without --headerless, and never sent to --headerless; --force
// still reads and writes it at the usual offsets. (A ZIP archive or a gzip file is opened for the
// ROM inside it: archive_command_test.cpp.)
TEST_P(AFileOfAnotherKind, IsNamedAndNotOpened) {
  const OtherKind& row = GetParam();
  // Behind the signature is a real dump with its table, so only the first bytes can be the reason
  // for the refusal.
  Bytes file = Dump();
  std::copy(row.signature.begin(), row.signature.end(), file.begin());
  WriteFile(At(row.file), file);
  WriteFile(At("edit.csv"), {'x'});
  const std::string refusal = "zelvano-teams: " + row.file + " is " + row.message + ".\n";
  // The refusal must be word for word the same in both rounds; the empty string stands for no
  // option.
  for (const std::string extra : {"", "--headerless"})
    for (const auto& command : RecordCommands(row.file, extra)) {
      const ProgramRun run = Run(command);
      EXPECT_EQ(run.status, command[0] == "diff" ? 2 : 1) << command[0] << " " << extra;
      EXPECT_EQ(run.err, refusal) << command[0] << " " << extra;
    }
  EXPECT_EQ(ReadFile(At(row.file)), file);
  const ProgramRun forced = Run({"set", row.file, "reihou", "2", "speed", "60", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The write lands at the usual offset, not 16 bytes earlier, though the bytes came from a
  // headerless dump.
  EXPECT_EQ(Differences(file, ReadFile(At(row.file))), (std::map<std::size_t, int>{{StatOffset(2, 2, 1), 60}}));
}

const std::string kApply = ", not a ROM: apply it to the ROM it was made for, then open the result";

INSTANTIATE_TEST_SUITE_P(Kinds, AFileOfAnotherKind,
                         ::testing::Values(OtherKind{"SevenZip", "demo.7z", "7z\xBC\xAF\x27\x1C"s,
                                                     "a 7z archive, not a ROM: take the .nes out of it first"},
                                           OtherKind{"Rar", "demo.rar", "Rar!\x1A\x07"s,
                                                     "a RAR archive, not a ROM: take the .nes out of it first"},
                                           OtherKind{"Bzip2", "demo.nes.bz2", "BZh9"s,
                                                     "a bzip2-compressed file, not a ROM: decompress it first"},
                                           OtherKind{"Ips", "balance.ips", "PATCH"s, "an IPS patch" + kApply},
                                           OtherKind{"Bps", "balance.bps", "BPS1"s, "a BPS patch" + kApply},
                                           OtherKind{"Ups", "balance.ups", "UPS1"s, "a UPS patch" + kApply},
                                           OtherKind{"Xdelta", "balance.xdelta", "\xD6\xC3\xC4\0"s,
                                                     "an xdelta (VCDIFF) patch" + kApply},
                                           OtherKind{"Ppf", "balance.ppf", "PPF30"s, "a PPF patch" + kApply},
                                           OtherKind{"Aps", "balance.aps", "APS10"s, "an APS patch" + kApply},
                                           OtherKind{"Png", "picture.png", "\x89PNG\r\n\x1A\n"s,
                                                     "a PNG image, not a ROM: open the game's .nes file instead"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvano::testing
