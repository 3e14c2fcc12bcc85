// Inputs made to hurt: deep, long, large or full of control bytes. Each is generated here, and
// each must be refused with a short message, quickly, with the ROM untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_fixture.h"
#include "support/named_row.h"

namespace zelvano::testing {
namespace {

// Generates damaging inputs, hands them to the program as table files, arguments and file names,
// and compares its messages with exact text. The table files are HostileInput rows run through
// HostileImport's one test body; the other tests drive the program directly, on the ROM in the
// fixture's folder. The expected strings rest on a common rule: a long value is cut to its first
// 40 characters, counted before its control bytes are written out as \x and two digits.
std::string Repeat(const std::string& part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Puts body after the number of Nekketsu's member 1 and closes the brackets behind it. The text
// before body is 58 bytes on one line, which fixes the columns that messages expect: in
// JsonLongToken the hp key and opening quote add 7 and the x's 1,048,576, so the control byte
// stands at column 1,048,642.
std::string Member(const std::string& body) {
  return R"({"teams": [{"team": "Nekketsu", "members": [{"member": 1, )" + body + "}]}]}";
}

const std::string kNotATeam = " is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or 1 to 5)";

struct HostileInput {
  const char* name;
  const char* file;
  // A function, not the content itself: listing the rows builds no megabytes, and an input is
  // generated when its own test runs. A plain function pointer takes only lambdas that capture
  // nothing.
  std::string (*make)();
  std::string message;
};
using testing::PrintTo;

class HostileImport : public TeamsProgram, public ::testing::WithParamInterface<HostileInput> {};

TEST_P(HostileImport, IsRefusedBrieflyAndWritesNothing) {
  ExpectImportRefused(GetParam().file, GetParam().make(), GetParam().message);
}

// The depth rows are refused at the 17th open bracket, whose path is named. In JsonDeepValue the
// document, teams, the team, members and the member are levels 1 to 5, so hp is the 6th and hp
// with eleven [0] the 17th; JsonDeepDocument starts at level 1 and needs sixteen. Columns count
// from 1: in JsonHugeWordWithAQuote the word starts at 21, so the quote that breaks it off stands
// at 24. In CsvLongQuotedField the ten newlines inside the quotes count as lines, which puts the
// long one at 12.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileImport,
    ::testing::Values(
        HostileInput{"JsonDeepValue", "edit.json",
                     [] { return Member(R"("hp": )" + Repeat("[", 100000) + Repeat("]", 100000)); },
                     "edit.json: teams[0].members[0].hp" + Repeat("[0]", 11) + ": nested deeper than 16 levels"},
        HostileInput{"JsonDeepTeam", "edit.json",
                     [] { return R"({"teams": [{"team": )" + Repeat("[", 100000) + Repeat("]", 100000) + "}]}"; },
                     "edit.json: teams[0].team" + Repeat("[0]", 13) + ": nested deeper than 16 levels"},
        HostileInput{
            "JsonDeepMember", "edit.json",
            [] { return R"({"teams": [{"team": "Reihou", "members": [{"member": )" + Repeat("{\"a\": ", 100000); },
            "edit.json: teams[0].members[0].member" + Repeat(".a", 11) + ": nested deeper than 16 levels"},
        HostileInput{"JsonDeepDocument", "edit.json", [] { return Repeat("[", 100000); },
                     "edit.json: " + Repeat("[0]", 16) + ": nested deeper than 16 levels"},
        // Once slower than linear: the duplicate check ran on the library's callback parser.
        HostileInput{
            "JsonManyTeams", "edit.json",
            [] { return R"({"teams": [)" + Repeat(R"({"team": "Nekketsu"}, )", 400000) + R"({"team": "Reihou"}]})"; },
            "edit.json: teams[1].team: Nekketsu appears twice"},
        HostileInput{"JsonLongString", "edit.json", [] { return Member(R"("hp": ")" + Repeat("x", 1 << 20) + "\""); },
                     "edit.json: teams[0].members[0].hp: '" + Repeat("x", 40) + "...' is not a valid integer value"},
        HostileInput{"JsonControlBytesInAKey", "edit.json", [] { return Member(R"("\u001b[2J\u0000": 1)"); },
                     "edit.json: teams[0].members[0].\\x1B[2J\\x00: unknown key"},
        HostileInput{"JsonLongToken", "edit.json",
                     [] { return Member(R"("hp": ")" + Repeat("x", 1 << 20) + "\x01\"") + "}"; },
                     "edit.json:1:1048642: the string '" + Repeat("x", 40) +
                         "...' holds the control byte \\x01; JSON writes it \\u0001"},
        HostileInput{"JsonLongNumber", "edit.json", [] { return Member(R"("hp": )" + Repeat("7", 1 << 20)) + "}"; },
                     "edit.json:1:1048640: '" + Repeat("7", 40) + "...' is too large a number"},
        // The library's own text quotes the key whole, and once lost its cut at the "'; " inside.
        HostileInput{"JsonHugeKeyWithAQuote", "edit.json",
                     [] { return R"({"teams": [{")" + Repeat("x'; ", 2500000) + "\x01\": 1}]}"; },
                     "edit.json:1:10000014: the string '" + Repeat("x'; ", 10) +
                         "...' holds the control byte \\x01; JSON writes it \\u0001"},
        HostileInput{"JsonHugeWordWithAQuote", "edit.json",
                     [] { return R"({"teams": [{"team": tr)" + Repeat("u'; ", 2500000) + "}]}"; },
                     "edit.json:1:24: unexpected 'tru'"},
        HostileInput{"CsvLongLine", "s.csv", [] { return "team,member,hp\nNekketsu,1," + Repeat(" ", 5000) + "1\n"; },
                     "s.csv:2: longer than 4096 bytes"},
        HostileInput{"CsvLongQuotedField", "s.csv",
                     [] { return "team,member,hp\n\"Nekketsu" + Repeat("\n", 10) + Repeat("x", 5000) + "\",1,1\n"; },
                     "s.csv:12: longer than 4096 bytes"},
        // Met on line 3 of 15 MB, before the rest is gathered.
        HostileInput{"CsvDuplicateEarlyInALargeFile", "s.csv",
                     [] { return "team,member,hp\nNekketsu,1,1\nnekketsu,1,2\n" + Repeat("Reihou,2,3\n", 1400000); },
                     "s.csv:3: Nekketsu member 1 appears twice"},
        HostileInput{"CsvEscapeSequenceInATeam", "s.csv",
                     [] { return "team,member,hp\n\x1b[31m" + Repeat("x", 100) + ",1,1\n"; },
                     "s.csv:2: '\\x1B[31m" + Repeat("x", 35) + "...'" + kNotATeam},
        // Byte sequences shaped like UTF-8 that are none: a surrogate, an overlong "/", past U+10FFFF;
        // "é" stays.
        HostileInput{
            "CsvIllFormedUtf8InATeam", "s.csv",
            [] { return std::string("team,member,hp\n\xC3\xA9\xED\xA0\x80\xE0\x80\xAF\xF4\x90\x80\x80,1,1\n"); },
            "s.csv:2: '\xC3\xA9\\xED\\xA0\\x80\\xE0\\x80\\xAF\\xF4\\x90\\x80\\x80'" + kNotATeam},
        HostileInput{"CsvLongColumnTitle", "s.csv", [] { return "team,member," + Repeat("luck", 500) + "\n"; },
                     "s.csv:1: unknown column '" + Repeat("luck", 10) + "...'"},
        HostileInput{"TextLongLine", "s.txt", [] { return "Nekketsu 1 " + Repeat(" ", 5000) + "1 2 3 4\n"; },
                     "s.txt:1: longer than 4096 bytes"},
        HostileInput{"TextNulInAValue", "s.txt", [] { return std::string("Nekketsu 1 1\0\x01 2 3 4\n", 23); },
                     "s.txt:1: '1\\x00\\x01' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeamsProgram, AnInputOverSixteenMebibytesIsRefusedUnread) {
  for (const char* name : {"big.csv", "big.json", "big.txt"}) {
    { std::ofstream(At(name), std::ios::binary).put('x'); }
    // Grows the file to 16,777,217 bytes, one over the limit, without writing them; the added
    // bytes read as zeros. The stream above is a temporary, so it is already closed here.
    std::filesystem::resize_file(At(name), (std::uintmax_t{16} << 20) + 1);
    const ProgramRun run = Run({"import", "game.nes", name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, "zelvano-teams: " + std::string(name) + ": larger than 16 MiB, too large for a team table\n");
  }
  // Exactly the limit is read, and judged by what it holds.
  std::filesystem::resize_file(At("big.csv"), std::uintmax_t{16} << 20);
  EXPECT_EQ(Run({"import", "game.nes", "big.csv"}).err, "zelvano-teams: big.csv:1: longer than 4096 bytes\n");
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

TEST_F(TeamsProgram, ACommandLineValueIsShownCutAndEscaped) {
  // ESC is one of the 40 characters though it is shown as four, so ESC, ], 0 and ; leave room for
  // 36 of the nines.
  const ProgramRun value = Run({"set", "game.nes", "1", "1", "hp", "\x1b]0;" + Repeat("9", 3000)});
  EXPECT_EQ(value.status, 1);
  EXPECT_EQ(value.err, "zelvano-teams: '\\x1B]0;" + Repeat("9", 36) + "...' is not a valid integer value\n");
  // The cut counts characters, not bytes: 40 of them are 80 bytes here, and none is split in half.
  const ProgramRun team = Run({"show", "game.nes", Repeat("\xC3\xA9", 50)});  // é, two bytes each
  EXPECT_EQ(team.err, "zelvano-teams: '" + Repeat("\xC3\xA9", 40) + "...'" + kNotATeam + "\n");
  // The hundred leading zeros do not make the number invalid: it is read as 300 and refused for
  // its range. Only its display is cut, here to 40 zeros.
  const ProgramRun range = Run({"set", "game.nes", "1", "1", "hp", Repeat("0", 100) + "300"});
  EXPECT_EQ(range.err, "zelvano-teams: " + Repeat("0", 40) + "... is not in 0 to 255\n");
  // What the parser refuses is cut and escaped too: a stray argument, an option's value.
  const std::string hint = "\nRun 'zelvano-teams --help' for usage.\n";
  // The team is the one argument show takes after the ROM, so the next word is the stray. A
  // command line the parser refuses ends with status 2 and the usage hint, while the bad value
  // above ended with 1.
  const ProgramRun stray = Run({"show", "game.nes", "1", "\x1b[2J" + Repeat("x", 3000)});
  EXPECT_EQ(stray.status, 2);
  EXPECT_EQ(stray.err,
            "zelvano-teams: '\\x1B[2J" + Repeat("x", 36) + "...' is one argument more than show takes" + hint);
  const ProgramRun option = Run({"show", "game.nes", "--\x1b[2J" + Repeat("x", 3000)});
  EXPECT_EQ(option.err, "zelvano-teams: '--\\x1B[2J" + Repeat("x", 34) + "...' is not an option of show" + hint);
  const ProgramRun format = Run({"export", "game.nes", "--format", "\x1b[2J" + Repeat("x", 3000)});
  EXPECT_EQ(format.err,
            "zelvano-teams: --format: '\\x1B[2J" + Repeat("x", 36) + "...' is not a format (text, csv or json)" + hint);
  const ProgramRun flag = Run({"show", "game.nes", "--headerless=\x1b[2J" + Repeat("x", 3000)});
  EXPECT_EQ(flag.status, 2);
  // The wording is left open here. What must hold is that the 3,000 x's do not come through whole
  // and that no raw ESC does.
  EXPECT_LT(flag.err.size(), 200u) << flag.err;
  EXPECT_EQ(flag.err.find('\x1b'), std::string::npos) << flag.err;
  EXPECT_EQ(ReadFile(rom_), SampleRom());
}

#ifndef _WIN32
// A file's name is shown by one rule in every message, on standard error and standard output
// alike: ESC and a newline in it are written out, so it can neither colour the terminal nor start
// a line of its own. (Windows keeps such bytes out of file names.)
TEST_F(TeamsProgram, AFileNameIsShownEscapedInEveryMessage) {
  const std::string name = "x\x1b[31m\nred";
  // The newline follows the same two-digit rule as ESC: it is shown as \x0A, not as \n.
  const std::string shown = "x\\x1B[31m\\x0Ared";
  const Bytes rom = SampleRom();
  WriteFile(At(name + ".bin"), Bytes(rom.begin() + 16, rom.end()));
  WriteFile(At(name + ".csv"), {'t', 'e', 'a', 'm', ',', 'm', 'e', 'm', 'b', 'e', 'r', ',', 'h', 'p', '\n', 'x', '\n'});
  // Only the five letters an IPS patch opens with. The EOF mark that should close it is absent,
  // which is the fault its row expects.
  WriteFile(At(name + ".ips"), {'P', 'A', 'T', 'C', 'H'});
  WriteFile(At("taken.csv"), {'k'});
  Bytes edited = rom;
  // Flipping a bit changes the value whatever it was, so the patch made below has a change to
  // carry.
  edited[StatOffset(2, 2, 1)] ^= 1;
  WriteFile(At(name + ".nes"), edited);
  ASSERT_EQ(Run({"patch", "game.nes", name + ".nes", "--output", name + ".bps"}).status, 0);
  struct Row {
    std::vector<std::string> arguments;
    std::string err;
  };
  // The row that exports a ROM onto itself shows the name twice, so both places are held to the
  // rule.
  const Row rows[] = {
      {{"show", name + ".bin"},
       shown +
           ".bin has no iNES header, so it is not opened as an NES ROM. If it is a dump without its 16-byte header, "
           "give --headerless; --force reads it at the usual offsets anyway."},
      {{"show", name + ".missing"}, shown + ".missing: File not found."},
      {{"import", "game.nes", name + ".csv"}, shown + ".csv:2: 1 field where the header has 3"},
      {{"apply", "game.nes", name + ".ips", "--output", "out.nes"},
       shown + ".ips: the IPS patch is cut short: it has no EOF"},
      {{"export", "game.nes", "--output", "taken.csv"}, "taken.csv already exists; --overwrite replaces it"},
      {{"export", name + ".nes", "--output", name + ".nes"},
       shown + ".nes is the same file as " + shown + ".nes; write to another file"},
      {{"diff", "game.nes", "game.nes", "--patch-layout", "as-written"},
       "--patch-layout is for a patch, and game.nes is not one"},
  };
  for (const Row& row : rows) {
    const ProgramRun run = Run(row.arguments);
    // Any failure status will do, since it can differ with the kind of fault; the exact text below
    // tells which refusal came.
    EXPECT_NE(run.status, 0) << row.err;
    EXPECT_EQ(run.err, "zelvano-teams: " + row.err + "\n");
  }
  // What standard output says of a file names it the same way.
  const ProgramRun diff = Run({"diff", "game.nes", name + ".bps"});
  EXPECT_EQ(diff.status, 1) << diff.err;
  // The newline in front requires the shown name to start a line, and the words after it require
  // that the name did not break that line.
  EXPECT_NE(diff.out.find("\n" + shown + ".bps was made for this file\n"), std::string::npos) << diff.out;
  EXPECT_EQ(diff.out.find('\x1b'), std::string::npos) << diff.out;
}
#endif

}  // namespace
}  // namespace zelvano::testing
