/*
 * Tests the zelvano-teams command line from outside: each test runs the program on files in a test
 * folder, then checks exit status, standard output, standard error and, where it matters, the
 * bytes left in the ROM. Simple cases are rows of three parameterized tables (ordinary commands,
 * malformed import files, failing host calls), each read by one short test body; cases that need
 * several runs or special files have tests of their own. Expected offsets come from StatOffset and
 * expected old values from SampleRom, so the tests follow the sample's contents. The fault tests
 * run a second build of the program in which environment variables choose the host call that
 * fails.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/named_row.h"

namespace zelvano::testing {
namespace {

// Nekketsu member 1 in the sample ROM, and the bytes of Reihou member 2.
const int kNekketsu1Hp = SampleRom()[StatOffset(0, 1, 0)];
// StatOffset counts teams and stats from 0 but members from 1: (2, 2, 1) is the third team,
// Reihou, its member 2, and the second stat, SPEED.
const int kReihou2Speed = SampleRom()[StatOffset(2, 2, 1)];

// One row of the command table. Status, error text and changed bytes are compared exactly; only
// the output may be given in part.
struct Command {
  // Becomes the last part of the test's name, so GoogleTest needs it unique in the table and made
  // of letters, digits and underscores only.
  const char* name;
  std::vector<std::string> arguments;
  // The rows expect 0 for success, 1 when a value or ROM is refused, and 2 when the command line
  // itself is wrong. For diff, 1 means that the ROMs differ, so a ROM it cannot find gives 2
  // there.
  int status;
  std::string out;  // the whole of standard output, or, after "~", a part of it
  // Compared in full; the "~" form works only for out. An empty string demands that nothing was
  // written to standard error.
  std::string err;
  std::map<std::size_t, int> changed;  // the ROM's bytes afterwards that differ from before
};
using testing::PrintTo;

// Joins the program fixture to GoogleTest's parameter interface, so each row runs with the
// fixture's set-up and reads its row through GetParam.
class TeamsCommandTable : public TeamsProgram, public ::testing::WithParamInterface<Command> {};

// Takes the ROM's bytes before the run, runs the row's arguments, then compares the results with
// the row. The snapshot must come before Run, since the command may edit the same file in place.
TEST_P(TeamsCommandTable, ExitsPrintsAndChangesAsExpected) {
  const Command& command = GetParam();
  const Bytes before = ReadFile(rom_);
  const ProgramRun run = Run(command.arguments);
  EXPECT_EQ(run.status, command.status);
  // The "~" is cut off and the rest may stand anywhere in the output: "~Oklahoma\n" passes if that
  // line ending occurs at all. Without the mark the whole output must match, so an empty string
  // means no output.
  if (command.out.starts_with("~"))
    EXPECT_NE(run.out.find(command.out.substr(1)), std::string::npos) << run.out;
  else
    EXPECT_EQ(run.out, command.out);
  EXPECT_EQ(run.err, command.err);
  // The map must match exactly, both ways: {offset: 120} fails if another byte moved too, and {}
  // demands an untouched ROM, which is how the refused and dry-run rows show that nothing was
  // written.
  EXPECT_EQ(Differences(before, ReadFile(rom_)), command.changed);
}

// Expected by set, show and diff alike, so a change to the wording for a missing ROM is made here
// once.
const std::string kNoRom = "zelvano-teams: absent.nes: File not found.\n";
// Follows the error line for a malformed command line. Refused values, such as 256 for hp, come
// without it.
const std::string kUsage = "Run 'zelvano-teams --help' for usage.\n";

// Team numbers are counted from 1 on the command line, so "3" is team index 2 in StatOffset.
// Hexadecimal is taken as $28 (2 * 16 + 8 = 40) or 0x00. The set rows rely on the sample not
// already holding the new value: a set to the value already there prints "No values changed." and
// would fail them. The last argument turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Commands, TeamsCommandTable,
    ::testing::Values(
        Command{"ShowOneTeam",
                {"show", "game.nes", "REIHOU"},
                0,
                "~Reihou\n  member   HP  SPEED  POWER  DEFENSE\n",
                "",
                {}},
        Command{"ShowAllFive", {"show", "game.nes"}, 0, "~\nOklahoma\n", "", {}},
        Command{"ShowByNumber", {"show", "game.nes", "5"}, 0, "~Oklahoma\n", "", {}},
        Command{"ShowUnknownTeam",
                {"show", "game.nes", "Tokyo"},
                1,
                "",
                "zelvano-teams: 'Tokyo' is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or 1 to 5)\n",
                {}},
        Command{"ShowMissingRom", {"show", "absent.nes"}, 1, "", kNoRom, {}},
        Command{"SetDecimal",
                {"set", "game.nes", "nekketsu", "1", "HP", "120"},
                0,
                "Nekketsu member 1 HP: " + std::to_string(kNekketsu1Hp) + " -> 120\n",
                "",
                {{StatOffset(0, 1, 0), 120}}},
        Command{"SetHexadecimalByNumber",
                {"set", "game.nes", "3", "2", "speed", "$28"},
                0,
                "Reihou member 2 SPEED: " + std::to_string(kReihou2Speed) + " -> 40\n",
                "",
                {{StatOffset(2, 2, 1), 40}}},
        Command{"SetLastByteOfTheTable",
                {"set", "game.nes", "oklahoma", "5", "defense", "0x00"},
                0,
                "~-> 0\n",
                "",
                {{StatOffset(4, 5, 3), 0}}},
        Command{"SetSameValueChangesNothing",
                {"set", "game.nes", "nekketsu", "1", "hp", std::to_string(kNekketsu1Hp)},
                0,
                "No values changed.\n",
                "",
                {}},
        Command{"SetDryRun",
                {"set", "game.nes", "nekketsu", "1", "hp", "7", "--dry-run"},
                0,
                "~Dry run: nothing written.\n",
                "",
                {}},
        Command{"SetValueTooLarge",
                {"set", "game.nes", "nekketsu", "1", "hp", "256"},
                1,
                "",
                "zelvano-teams: 256 is not in 0 to 255\n",
                {}},
        Command{"SetNegativeValue",
                {"set", "game.nes", "nekketsu", "1", "hp", "-1"},
                1,
                "",
                "zelvano-teams: -1 is not in 0 to 255\n",
                {}},
        Command{"SetWordValue",
                {"set", "game.nes", "nekketsu", "1", "hp", "abc"},
                1,
                "",
                "zelvano-teams: 'abc' is not a valid integer value\n",
                {}},
        Command{"SetUnknownStat",
                {"set", "game.nes", "nekketsu", "1", "luck", "1"},
                1,
                "",
                "zelvano-teams: 'luck' is not a stat (hp, speed, power or defense)\n",
                {}},
        Command{"SetMemberOutOfRange",
                {"set", "game.nes", "nekketsu", "6", "hp", "1"},
                1,
                "",
                "zelvano-teams: '6' is not a member (1 to 5)\n",
                {}},
        Command{"SetMissingRom", {"set", "absent.nes", "nekketsu", "1", "hp", "1"}, 1, "", kNoRom, {}},
        Command{"SetMissingArgument",
                {"set", "game.nes", "nekketsu", "1", "hp"},
                2,
                "",
                "zelvano-teams: VALUE is required\n" + kUsage,
                {}},
        Command{"ExtraArgument",
                {"show", "game.nes", "1", "2"},
                2,
                "",
                "zelvano-teams: '2' is one argument more than show takes\n" + kUsage,
                {}},
        Command{
            "UnknownTopLevelOption",
            {"--colour", "show", "game.nes"},
            2,
            "",
            "zelvano-teams: '--colour' is not an option (--help, --version; a command's options follow its name)\n" +
                kUsage,
            {}},
        Command{"UnknownOption",
                {"show", "game.nes", "--colour"},
                2,
                "",
                "zelvano-teams: '--colour' is not an option of show\n" + kUsage,
                {}},
        Command{"HeaderlessWithForce",
                {"set", "game.nes", "1", "1", "hp", "1", "--headerless", "--force"},
                2,
                "",
                "zelvano-teams: --headerless excludes --force\n" + kUsage,
                {}},
        Command{"DiffOfTheSameRom", {"diff", "game.nes", "game.nes"}, 0, "", "", {}},
        Command{"DiffWithAMissingRom", {"diff", "game.nes", "absent.nes"}, 2, "", kNoRom, {}},
        Command{"Version", {"--version"}, 0, "zelvano-teams 1.0\n", "", {}},
        Command{"HelpNamesEveryCommand", {"--help"}, 0, "~  diff ", "", {}},
        Command{"CommandHelpTeaches", {"import", "--help"}, 0, "~Examples:\n  zelvano-teams import", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every command is listed in the program's help, has examples in its own, and is named, in the
// help's order, when an unknown command is refused.
TEST_F(TeamsProgram, HelpAndRefusalNameEveryCommand) {
  // The names come from the fixture rather than a list here, so a newly added command is checked
  // without editing this test.
  const std::vector<std::string> names = CommandNames();
  // Guards the loop below: with an empty list it would check nothing and still pass.
  ASSERT_GE(names.size(), 8u);  // show to merge, and any added since
  const ProgramRun run = Run({"--help"});
  std::string list;
  for (const std::string& command : names) {
    // The line break and two spaces before the name, and the space after it, tie the match to an
    // entry in the command list; a mention in running text or a longer name with the same
    // beginning does not count.
    EXPECT_NE(run.out.find("\n  " + command + " "), std::string::npos) << command;
    EXPECT_NE(Run({command, "--help"}).out.find("Example"), std::string::npos) << command;
    // Builds the comma-separated list in the order of CommandNames; the comparison with the
    // refusal below is what pins that order.
    list += (list.empty() ? "" : ", ") + command;
  }
  // A misspelt command on purpose. The refusal goes to standard error with status 2, and standard
  // output stays empty.
  const ProgramRun unknown = Run({"shwo", "game.nes"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "zelvano-teams: 'shwo' is not a command (" + list + ")\n" + kUsage);
}

// Edits two table values and one byte elsewhere in a copy, then diffs it against the untouched
// ROM. Only the two table values may be listed, in table order, with the first file's value on the
// left of the arrow.
TEST_F(TeamsProgram, DiffListsEachValueThatDiffers) {
  Bytes edited = SampleRom();
  edited[StatOffset(2, 2, 1)] = 40;
  edited[StatOffset(4, 5, 0)] = 1;
  // XOR with 0xFF flips every bit, so this byte differs from the sample whatever it held.
  edited[0x10] ^= 0xFF;  // outside the table: not a team value
  WriteFile(At("edited.nes"), edited);
  const ProgramRun run = Run({"diff", "game.nes", "edited.nes"});
  // Like the diff tool, the command reports a difference by status 1, which is not a failure here.
  EXPECT_EQ(run.status, 1);
  // Compared in full, so a line for the byte at 0x10 would fail the test.
  EXPECT_EQ(run.out, "Reihou member 2 SPEED: " + std::to_string(kReihou2Speed) + " -> 40\nOklahoma member 5 HP: " +
                         std::to_string(SampleRom()[StatOffset(4, 5, 0)]) + " -> 1\n");
}

// Pins the start of each export format, since people and scripts edit these files and import reads
// them back. Expected numbers are taken from the sample ROM.
TEST_F(TeamsProgram, ExportsEachFormatInItsPinnedShape) {
  const Bytes rom = SampleRom();
  const ProgramRun csv = Run({"export", "game.nes", "--format", "csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_TRUE(csv.out.starts_with("team,member,hp,speed,power,defense\nNekketsu,1," +
                                  std::to_string(rom[StatOffset(0, 1, 0)]) + "," +
                                  std::to_string(rom[StatOffset(0, 1, 1)]) + ","))
      << csv.out;
  // One header line and 5 teams of 5 members: 1 + 25 = 26 lines, each ended by a line break, the
  // last one included.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 26);

  // The line break and six spaces in the expected text pin the layout too: each team's first
  // member starts on its own line.
  const ProgramRun json = Run({"export", "game.nes", "--format", "json"});
  EXPECT_NE(json.out.find("{\"team\": \"Nekketsu\", \"members\": [\n      {\"member\": 1, \"hp\": " +
                          std::to_string(rom[StatOffset(0, 1, 0)]) + ", \"speed\": "),
            std::string::npos)
      << json.out;

  // Without --format and --output, export writes the text table.
  const ProgramRun text = Run({"export", "game.nes"});
  EXPECT_TRUE(text.out.starts_with("# team    member   HP  SPEED  POWER  DEFENSE\nNekketsu       1 ")) << text.out;
}

// No --format is given, so the .json ending alone must choose JSON. The run is asserted first,
// because without it there would be no file to read.
TEST_F(TeamsProgram, ExportToAFileTakesTheFormatFromItsName) {
  ASSERT_EQ(Run({"export", "game.nes", "--output", "teams.json"}).status, 0);
  EXPECT_TRUE(SlurpText(At("teams.json")).starts_with("{\n  \"teams\": ["));
}

// Export, then import the same file: nothing changes; edit one value: exactly that byte changes.
TEST_F(TeamsProgram, EachFormatRoundTrips) {
  // One format's file name and the text that changes Nekketsu member 1's HP in it. from must match
  // the exported text exactly, spacing included.
  struct Edit {
    const char* file;
    std::string from, to;
  };
  // The decimal text of the sample's HP; both the search strings and the expected message are
  // built from it.
  const std::string hp = std::to_string(kNekketsu1Hp);
  // The text table right-aligns HP in four places: an HP of 90 gets two spaces in front, and 201
  // gets one. The comma that ends the CSV and JSON patterns keeps an HP of 12 from matching the
  // start of 120.
  for (const Edit& edit :
       {Edit{"teams.txt", "Nekketsu       1 " + std::string(4 - hp.size(), ' ') + hp, "Nekketsu       1  201"},
        Edit{"teams.csv", "Nekketsu,1," + hp + ",", "Nekketsu,1,201,"},
        Edit{"teams.json", "{\"member\": 1, \"hp\": " + hp + ",", "{\"member\": 1, \"hp\": 201,"}}) {
    // Each round starts from a fresh ROM, since the round before left 201 in it; the next export
    // would then show 201 and edit.from would not be found.
    WriteFile(rom_, SampleRom());
    ASSERT_EQ(Run({"export", "game.nes", "--output", edit.file}).status, 0);
    // The unedited file goes back in first. This shows that import reads back every value export
    // wrote, before the edit tests a single one.
    const ProgramRun same = Run({"import", "game.nes", edit.file});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "No values changed.\n") << edit.file;
    EXPECT_EQ(ReadFile(rom_), SampleRom()) << edit.file;

    std::string text = SlurpText(At(edit.file));
    const std::size_t at = text.find(edit.from);
    // Must stop the test here: replace with a position of npos would throw std::out_of_range. The
    // whole text is printed to show how the layout moved.
    ASSERT_NE(at, std::string::npos) << edit.file << ": " << text;
    text.replace(at, edit.from.size(), edit.to);
    WriteFile(At(edit.file), Bytes(text.begin(), text.end()));
    const ProgramRun changed = Run({"import", "game.nes", edit.file});
    EXPECT_EQ(changed.out, "Nekketsu member 1 HP: " + hp + " -> 201\n") << edit.file;
    // Compares with the sample and not just the message, so a stray write to another byte is
    // caught as well.
    EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(0, 1, 0), 201}}))
        << edit.file;
  }
}

// Imports three partial files one after another into the same ROM, then checks the sum of their
// changes. Each file names a different team and member, so no import hides another's result.
TEST_F(TeamsProgram, ImportTakesAnySubsetInAnyCase) {
  WriteFile(At("some.csv"), Bytes{});
  // Puts several liberties in one file: a UTF-8 byte order mark, CRLF line ends, columns in
  // another order and case, a quoted team and a hexadecimal value. $10 is 16, which goes to Reihou
  // member 2's DEFENSE.
  const std::string csv =
      "\xEF\xBB\xBF"
      "Member,DEFENSE,Team\r\n2,$10,\"reihou\"\r\n5,17,OKLAHOMA\r\n";
  WriteFile(At("some.csv"), Bytes(csv.begin(), csv.end()));
  // A "-" leaves that stat as it is, so only the third value, POWER, is set to 99. A "#" starts a
  // comment, on a line of its own or after the values.
  const std::string text = "# only one stat\nrengou 3 - - 99 -   # power\n";
  WriteFile(At("some.txt"), Bytes(text.begin(), text.end()));
  // Keys are matched without regard to case as well, and a member may list just some of its stats:
  // only Hanazono member 4's SPEED becomes 12.
  const std::string json = R"({"teams": [{"team": "hanazono", "members": [{"member": 4, "SPEED": 12}]}]})";
  WriteFile(At("some.json"), Bytes(json.begin(), json.end()));

  ASSERT_EQ(Run({"import", "game.nes", "some.csv"}).status, 0);
  ASSERT_EQ(Run({"import", "game.nes", "some.txt"}).status, 0);
  ASSERT_EQ(Run({"import", "game.nes", "some.json"}).status, 0);
  // Exactly four bytes may differ: two from the CSV and one each from the text and JSON files.
  // Stats that were left out or marked "-" must keep their sample values.
  EXPECT_EQ(
      Differences(SampleRom(), ReadFile(rom_)),
      (std::map<std::size_t, int>{
          {StatOffset(2, 2, 3), 16}, {StatOffset(4, 5, 3), 17}, {StatOffset(3, 3, 2), 99}, {StatOffset(1, 4, 1), 12}}));
}

// The file is valid text-format input, so its .dat name alone causes the refusal; the same file is
// accepted once --format is given.
TEST_F(TeamsProgram, ImportWithoutATellingNameNeedsTheFormat) {
  WriteFile(At("teams.dat"),
            Bytes{'r', 'e', 'i', 'h', 'o', 'u', ' ', '1', ' ', '1', ' ', '2', ' ', '3', ' ', '4', '\n'});
  const ProgramRun refused = Run({"import", "game.nes", "teams.dat"});
  // Counts as a wrong command line, hence 2, but the message itself says what to add and no usage
  // line follows.
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "zelvano-teams: cannot tell the format of teams.dat from its name (.txt, .csv, .json); "
            "give --format text|csv|json\n");
  EXPECT_EQ(Run({"import", "game.nes", "teams.dat", "--format", "text"}).status, 0);
  // The line reads "reihou 1 1 2 3 4": member 1, then HP 1, SPEED 2, POWER 3 and DEFENSE 4. The
  // last value landing in stat 3 shows that the columns were taken in order.
  EXPECT_EQ(ReadFile(rom_)[StatOffset(2, 1, 3)], 4);
}

// One malformed import file and the refusal it must bring.
struct BrokenInput {
  const char* name;
  // The ending picks the parser, since the rows give no format.
  const char* file;
  // A std::string and not a C string, because some rows hold NUL bytes; those rows pass the length
  // explicitly, as the text would otherwise end at the first NUL.
  std::string text;
  // Starts with the file and the place in it, without the "zelvano-teams: " that begins the error
  // text in the other tests.
  std::string message;
};

class TeamsBrokenInput : public TeamsProgram, public ::testing::WithParamInterface<BrokenInput> {};

// The import and its checks are done by the fixture's ExpectImportRefused; the body only hands
// over the row.
TEST_P(TeamsBrokenInput, IsRefusedNamingItsPlaceAndWritesNothing) {
  ExpectImportRefused(GetParam().file, GetParam().text, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TeamsBrokenInput,
    ::testing::Values(
        // Each has a good line first, so a refusal also shows that nothing was written part way.
        BrokenInput{"CsvWord", "s.csv",
                    "team,member,hp\nNekketsu,1,7\n\n\nNekketsu,2,7\nReihou,1,7\nReihou,2,7\nReihou,3,abc\n",
                    "s.csv:8: 'abc' is not a valid integer value"},
        BrokenInput{"CsvOutOfRange", "s.csv", "team,member,hp\nNekketsu,1,7\nNekketsu,2,256\n",
                    "s.csv:3: 256 is not in 0 to 255"},
        BrokenInput{"CsvUnknownTeam", "s.csv", "team,member,hp\nTokyo,1,7\n",
                    "s.csv:2: 'Tokyo' is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or 1 to 5)"},
        BrokenInput{"CsvUnknownColumn", "s.csv", "team,member,luck\n", "s.csv:1: unknown column 'luck'"},
        BrokenInput{"CsvNoMemberColumn", "s.csv", "team,hp\nNekketsu,1\n", "s.csv:1: no 'member' column"},
        BrokenInput{"CsvDuplicateColumn", "s.csv", "team,member,hp,HP\n", "s.csv:1: column 'HP' appears twice"},
        BrokenInput{"CsvDuplicateRow", "s.csv", "team,member,hp\nNekketsu,1,7\nnekketsu,1,8\n",
                    "s.csv:3: Nekketsu member 1 appears twice"},
        BrokenInput{"CsvShortRow", "s.csv", "team,member,hp\nNekketsu,1\n", "s.csv:2: 2 fields where the header has 3"},
        BrokenInput{"CsvOneField", "s.csv", "team,member,hp\nNekketsu\n", "s.csv:2: 1 field where the header has 3"},
        // A mark no one sees is shown, so the message says why "Reihou" is not a team.
        BrokenInput{
            "CsvByteOrderMarkInside", "s.csv", "team,member,hp\n\xEF\xBB\xBFReihou,1,7\n",
            "s.csv:2: '\\xEF\\xBB\\xBFReihou' is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or 1 to "
            "5)"},
        BrokenInput{"CsvOpenQuote", "s.csv", "team,member,hp\nNekketsu,1,\"7\n",
                    "s.csv:2: a quoted field is not closed"},
        BrokenInput{"CsvEmpty", "s.csv", "", "s.csv: no header (team,member,hp,speed,power,defense)"},
        BrokenInput{"TextWord", "s.txt", "# c\nNekketsu 1 1 2 3 4\nNekketsu 2 1 x 3 4\n",
                    "s.txt:3: 'x' is not a valid integer value"},
        BrokenInput{
            "TextTooFewValues", "s.txt", "Nekketsu 1 1 2 3\n",
            "s.txt:1: expected a team, a member and 4 values (HP SPEED POWER DEFENSE, '-' for none), found 5 words"},
        BrokenInput{
            "TextOneWord", "s.txt", "Nekketsu\n",
            "s.txt:1: expected a team, a member and 4 values (HP SPEED POWER DEFENSE, '-' for none), found 1 word"},
        BrokenInput{"TextUnknownMember", "s.txt", "Nekketsu 0 1 2 3 4\n", "s.txt:1: '0' is not a member (1 to 5)"},
        BrokenInput{"TextDuplicate", "s.txt", "Nekketsu 1 1 2 3 4\nNEKKETSU 1 - - - 4\n",
                    "s.txt:2: Nekketsu member 1 appears twice"},
        BrokenInput{
            "JsonOutOfRange", "edit.json",
            R"({"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": 1}, {"member": 2}, {"member": 3, "hp": 256}]}]})",
            "edit.json: teams[0].members[2].hp: 256 is not in 0 to 255"},
        BrokenInput{"JsonNotAnInteger", "edit.json",
                    R"({"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": true}]}]})",
                    "edit.json: teams[0].members[0].hp: true is not an integer"},
        BrokenInput{"JsonWordForAValue", "edit.json",
                    R"({"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": "ninety"}]}]})",
                    "edit.json: teams[0].members[0].hp: 'ninety' is not a valid integer value"},
        BrokenInput{"JsonTeamNumberOutOfRange", "edit.json", R"({"teams": [{"team": 6}]})",
                    "edit.json: teams[0].team: '6' is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or 1 "
                    "to 5)"},
        BrokenInput{"JsonKeyTwiceInTwoCases", "edit.json", R"({"teams": [{"team": "Reihou", "TEAM": "Rengou"}]})",
                    "edit.json: teams[0].TEAM: appears twice"},
        BrokenInput{"CsvSemicolons", "s.csv", "team;member;hp\nReihou;1;7\n",
                    "s.csv:1: the columns are separated by semicolons, not commas; save the table as "
                    "comma-separated CSV"},
        BrokenInput{"CsvTabs", "s.csv", "team\tmember\thp\nReihou\t1\t7\n",
                    "s.csv:1: the columns are separated by tabs, not commas; save the table as comma-separated CSV"},
        // A number that is no integer is named as it was written.
        BrokenInput{"JsonExponent", "edit.json",
                    R"({"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": 1e2}]}]})",
                    "edit.json: teams[0].members[0].hp: 1e2 is not an integer"},
        BrokenInput{"JsonExponentForATeam", "edit.json", R"({"teams": [{"team": 2E0}]})",
                    "edit.json: teams[0].team: '2E0' is not a team (Nekketsu, Hanazono, Reihou, Rengou, Oklahoma, or "
                    "1 to 5)"},
        // The parser would take a NUL for the end of the text; it is refused where it stands.
        BrokenInput{"JsonNulAfterTheDocument", "edit.json", std::string("{\"teams\": []}\0", 14),
                    "edit.json:1:14: unexpected '\\x00'"},
        BrokenInput{"JsonNulBetweenValues", "edit.json", std::string("{\"teams\":\0[]}", 13),
                    "edit.json:1:10: unexpected '\\x00'"},
        BrokenInput{"JsonNulInAString", "edit.json", std::string("{\"teams\": [{\"team\": \"Rei\0hou\"}]}", 32),
                    "edit.json:1:25: the string 'Rei' holds the control byte \\x00; JSON writes it \\u0000"},
        BrokenInput{"JsonFraction", "edit.json",
                    R"({"teams": [{"team": "Nekketsu", "members": [{"member": 1, "hp": 9.5}]}]})",
                    "edit.json: teams[0].members[0].hp: 9.5 is not an integer"},
        BrokenInput{"JsonUnknownKey", "edit.json", R"({"teams": [{"team": "Nekketsu", "colour": "red"}]})",
                    "edit.json: teams[0].colour: unknown key"},
        BrokenInput{"JsonUnknownStat", "edit.json",
                    R"({"teams": [{"team": "Reihou", "members": [{"member": 1, "luck": 3}]}]})",
                    "edit.json: teams[0].members[0].luck: unknown key"},
        BrokenInput{"JsonMissingTeam", "edit.json", R"({"teams": [{"members": []}]})",
                    "edit.json: teams[0]: no \"team\""},
        BrokenInput{"JsonMissingMember", "edit.json", R"({"teams": [{"team": "Reihou", "members": [{"hp": 3}]}]})",
                    "edit.json: teams[0].members[0]: no \"member\""},
        BrokenInput{"JsonDuplicateTeam", "edit.json", R"({"teams": [{"team": "Reihou"}, {"team": "REIHOU"}]})",
                    "edit.json: teams[1].team: Reihou appears twice"},
        BrokenInput{"JsonDuplicateKey", "edit.json",
                    R"({"teams": [{"team": "Reihou", "members": [{"member": 1}, {"member": 2, "hp": 3, "hp": 4}]}]})",
                    "edit.json: teams[0].members[1].hp: appears twice"},
        // Syntax faults in our own words, at the line and column of the faulty byte.
        BrokenInput{"JsonSyntax", "edit.json", "{\"teams\": [\n  {\"team\": \"Reihou\",,}\n]}",
                    "edit.json:2:21: unexpected ','"},
        BrokenInput{"JsonCutShort", "edit.json", "{\"teams\": [\n  {\"team\": \"Reihou\"}\n",
                    "edit.json:3:1: the text ends before the JSON does"},
        BrokenInput{"JsonStringNotClosed", "edit.json", "{\"teams\": [{\"team\": \"Rei\\\"hou",
                    "edit.json:1:30: the string 'Rei\\\"hou' is not closed"},
        BrokenInput{"JsonUnknownEscape", "edit.json", R"({"teams": [{"team": "Rei\qhou"}]})",
                    "edit.json:1:26: the string 'Rei' has the escape '\\q', which JSON does not know"},
        BrokenInput{"JsonBrokenUtf8", "edit.json", "{\"teams\": [{\"team\": \"Rei\xFFhou\"}]}",
                    "edit.json:1:25: the string 'Rei' is not UTF-8 text at \\xFF"},
        BrokenInput{"JsonBareWord", "edit.json", R"({"teams": [{"team": Reihou}]})",
                    "edit.json:1:21: unexpected 'Reihou'"},
        BrokenInput{"JsonHexadecimalNumber", "edit.json",
                    R"({"teams": [{"team": "Reihou", "members": [{"member": 0x1}]}]})",
                    "edit.json:1:55: unexpected '0x1'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs commands on a ROM without the signature and expects one and the same refusal from each,
// then shows that --force lifts it.
TEST_F(TeamsProgram, WritingCommandsRefuseAFileWithoutTheInesSignatureFirst) {
  const Bytes plain = SampleRom(/*signature=*/false);
  WriteFile(rom_, plain);
  // Malformed as a CSV, so if import read it before checking the ROM, the error would name bad.csv
  // instead.
  WriteFile(At("bad.csv"), Bytes{'x'});
  const std::string refusal =
      "zelvano-teams: game.nes has no iNES header, so it is not opened as an NES ROM. If it is a dump without its "
      "16-byte header, give --headerless; --force reads it at the usual offsets anyway.\n";
  // Refused before the broken input file is even read.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"set", "game.nes", "1", "1", "hp", "999"},
        std::vector<std::string>{"set", "game.nes", "1", "1", "hp", "1", "--dry-run"},
        std::vector<std::string>{"import", "game.nes", "bad.csv", "--dry-run"}}) {
    // The value 999 would bring a range error of its own. Getting the header refusal for it shows
    // that the ROM is checked before the values, and the --dry-run rows show that a dry run does
    // not skip the check.
    const ProgramRun run = Run(command);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_EQ(run.err, refusal) << command[0];
  }
  EXPECT_EQ(ReadFile(rom_), plain);
  // Reading is refused in the same words, so show cannot print bytes from a file that may not be
  // an NES ROM.
  EXPECT_EQ(Run({"show", "game.nes"}).err, refusal);

  // --force keeps the offsets of a ROM with a header: the byte changed is at StatOffset(0, 1, 0)
  // itself, not 16 lower as with --headerless.
  ASSERT_EQ(Run({"set", "game.nes", "1", "1", "hp", "9", "--force"}).status, 0);
  EXPECT_EQ(Differences(plain, ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(0, 1, 0), 9}}));
}

// Cuts the 16-byte header off the sample, so each table byte lies 16 lower, and checks that
// --headerless both writes and reads there.
TEST_F(TeamsProgram, HeaderlessDumpsHaveEveryOffsetSixteenLess) {
  Bytes dump = SampleRom();
  dump.erase(dump.begin(), dump.begin() + 16);
  WriteFile(rom_, dump);
  ASSERT_EQ(Run({"set", "game.nes", "nekketsu", "1", "hp", "7", "--headerless"}).status, 0);
  // Compared with the dump and not with SampleRom, whose bytes are all 16 places further on.
  EXPECT_EQ(Differences(dump, ReadFile(rom_)), (std::map<std::size_t, int>{{StatOffset(0, 1, 0) - 16, 7}}));
  // Reads the value back with the same option; finding 7 shows that reading uses the same shifted
  // offsets as writing.
  const ProgramRun show = Run({"export", "game.nes", "--headerless", "--format", "csv"});
  EXPECT_NE(show.out.find("Nekketsu,1,7,"), std::string::npos) << show.out;
}

// The file ends one byte before the table does. Setting a value of the first team must still fail,
// so a truncated table is refused as a whole rather than edited where it happens to reach.
TEST_F(TeamsProgram, ShortRomIsReadBeyondItsEnd) {
  const Bytes rom = SampleRom();
  WriteFile(rom_, Bytes(rom.begin(), rom.begin() + kTableEnd - 1));
  const ProgramRun run = Run({"set", "game.nes", "1", "1", "hp", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zelvano-teams: game.nes: Read beyond end of file.\n");
  // The failed set must not have lengthened the file to make room for the table.
  EXPECT_EQ(ReadFile(rom_).size(), kTableEnd - 1);
}

// The records are read from the look that takes each ROM: the close after a second opening,
// armed to fail on the tests' faulty host, never comes.
TEST_F(TeamsProgram, ReadingCommandsOpenEachRomOnce) {
  // An identical copy, so that diff finds no difference and exits with 0, as the loop expects of
  // each command.
  WriteFile(At("other.nes"), SampleRom());
  struct Row {
    std::vector<std::string> arguments;
    // Which close, counted from 1, is to fail. It is one more than the ROMs the command is given:
    // "2" for one ROM, "3" for the two of diff. A ROM opened twice would reach that close and the
    // command would report an error.
    const char* failingClose;
  };
  for (const Row& row :
       {Row{{"show", "game.nes"}, "2"}, Row{{"show", "game.nes", "--force"}, "2"},
        Row{{"export", "game.nes", "--format", "csv"}, "2"}, Row{{"diff", "game.nes", "game.nes"}, "3"},
        Row{{"diff", "game.nes", "other.nes", "--force"}, "3"}}) {
    // The fault program is run directly, with its environment added, in the same folder as the
    // other runs, so the file names stay relative.
    const ProgramRun run = RunProgram(ZELVANO_TEAMS_FAULT_PROGRAM, row.arguments, folder_.path(),
                                      {{"ZELVANO_FAIL_CLOSE", row.failingClose}});
    EXPECT_EQ(run.err, "") << row.arguments[0];
    EXPECT_EQ(run.status, 0) << row.arguments[0];
  }
}

// The program on the tests' faulty host, whose chosen call fails as a failing disk would: the
// failure is reported, the ROM is left as it was, and no output file is left half made.
struct HostFault {
  const char* name;
  std::vector<std::string> arguments;
  // Names the kind of call and which one fails, counted from 1. Only that call fails: in
  // SecondRecordWrite the second write fails, yet the later write that puts Nekketsu back
  // succeeds.
  Environment fault;
  std::string err;
};

class TeamsOnAFailingHost : public TeamsProgram, public ::testing::WithParamInterface<HostFault> {};

// Runs the faulty program and checks three things: the message, a ROM equal to the sample byte for
// byte, and no temporary file left in the folder.
TEST_P(TeamsOnAFailingHost, SaysWhyAndLeavesTheFilesAsTheyWere) {
  // Two teams make two records, so a fault can strike after the first is already written. The file
  // is made for every row, though only the import rows read it.
  const std::string csv = "team,member,hp\nNekketsu,1,1\nReihou,1,2\n";
  WriteFile(At("two.csv"), Bytes(csv.begin(), csv.end()));
  const ProgramRun run =
      RunProgram(ZELVANO_TEAMS_FAULT_PROGRAM, GetParam().arguments, folder_.path(), GetParam().fault);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(ReadFile(rom_), SampleRom());
  // Output is first written to a file with "tmp-" in its name and then renamed. One still there
  // after a failed flush, close or rename would be the half-made file.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    EXPECT_EQ(entry.path().filename().string().find("tmp-"), std::string::npos) << entry.path();
}

// The numbers depend on the order in which the program makes its calls: an extra open, write or
// flush ahead of the chosen one moves the fault to another place, and the row must be recounted.
// When the very first write fails, nothing needs putting back, so that message is the plain one.
INSTANTIATE_TEST_SUITE_P(
    Table, TeamsOnAFailingHost,
    ::testing::Values(
        // A second record's write fails: the first is put back.
        HostFault{"SecondRecordWrite",
                  {"import", "game.nes", "two.csv"},
                  {{"ZELVANO_FAIL_WRITE", "2"}},
                  "zelvano-teams: game.nes: I/O error 5 while writing Reihou; Nekketsu put back as before: "
                  "the file is unchanged\n"},
        HostFault{"FirstRecordWrite",
                  {"set", "game.nes", "1", "1", "hp", "1"},
                  {{"ZELVANO_FAIL_WRITE", "1"}},
                  "zelvano-teams: game.nes: I/O error 5.\n"},
        // The first close is the ROM's, after its one look took its first bytes and its records.
        HostFault{"ExportClose",
                  {"export", "game.nes", "--output", "out.csv"},
                  {{"ZELVANO_FAIL_CLOSE", "2"}},
                  "zelvano-teams: out.csv: I/O error 5.\n"},
        HostFault{"ExportRename",
                  {"export", "game.nes", "--output", "out.csv"},
                  {{"ZELVANO_FAIL_RENAME", "1"}},
                  "zelvano-teams: out.csv: I/O error 5.\n"},
        // The undo patch is written before the ROM: when it cannot be, the ROM is not touched.
        HostFault{"UndoPatchFlush",
                  {"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "undo.ips"},
                  {{"ZELVANO_FAIL_FLUSH", "1"}},
                  "zelvano-teams: undo.ips: I/O error 5.\n"},
        HostFault{"UndoPatchRename",
                  {"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "undo.ips"},
                  {{"ZELVANO_FAIL_RENAME", "1"}},
                  "zelvano-teams: undo.ips: I/O error 5.\n"},
        // The host reports a failure only at the flush or the in-place close (NFS can): the
        // records are put back through a new handle and read again. That close is the third,
        // after the ROM was taken (its signature and records read in one look) and the CSV read.
        HostFault{"RecordsFlush",
                  {"import", "game.nes", "two.csv"},
                  {{"ZELVANO_FAIL_FLUSH", "1"}},
                  "zelvano-teams: game.nes: I/O error 5 while flushing the file to disk; Nekketsu, Reihou put "
                  "back as before: the file is unchanged\n"},
        HostFault{"RecordsClose",
                  {"import", "game.nes", "two.csv"},
                  {{"ZELVANO_FAIL_CLOSE", "3"}},
                  "zelvano-teams: game.nes: I/O error 5 while closing the file; Nekketsu, Reihou put back as "
                  "before: the file is unchanged\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// When putting back fails too, the message says the records may have changed, and they have.
TEST_F(TeamsProgram, AFailedCloseWhosePuttingBackFailsSaysTheRecordsMayHaveChanged) {
  const std::string csv = "team,member,hp\nNekketsu,1,1\nReihou,1,2\n";
  WriteFile(At("two.csv"), Bytes(csv.begin(), csv.end()));
  // Writes 1 and 2 store the two records, close 3 then fails, and write 3 is the first attempt to
  // put a record back, so that fails too.
  const ProgramRun run = RunProgram(ZELVANO_TEAMS_FAULT_PROGRAM, {"import", "game.nes", "two.csv"}, folder_.path(),
                                    {{"ZELVANO_FAIL_CLOSE", "3"}, {"ZELVANO_FAIL_WRITE", "3"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zelvano-teams: game.nes: I/O error 5 while closing the file; putting back Nekketsu, Reihou "
            "failed too (I/O error 5): they may have changed\n");
  // Both new values are still there: putting back ends at its first failed write, and Reihou is
  // not restored either. The message therefore names both teams.
  EXPECT_EQ(Differences(SampleRom(), ReadFile(rom_)),
            (std::map<std::size_t, int>{{StatOffset(0, 1, 0), 1}, {StatOffset(2, 1, 0), 2}}));
}

// Shows that the cost of a command depends on the table and not on the file's size: a set must
// edit in place, as rewriting a copy would fill the holes with real blocks.
TEST_F(TeamsProgram, AGibibyteSparseRomReadsAndWritesOnlyItsTable) {
  {
    // The inner block closes the stream before the file is resized, so the four signature bytes
    // are on their way to the file and not still in the stream's buffer.
    std::ofstream make(rom_, std::ios::binary | std::ios::trunc);
    make.write("NES\x1a", 4);
  }
  // Extends the file to 1,073,741,824 bytes that read as zero. On file systems with sparse files
  // the new part takes no disk space.
  std::filesystem::resize_file(rom_, std::uintmax_t{1} << 30);
  ASSERT_EQ(Run({"set", "game.nes", "rengou", "2", "power", "77"}).status, 0);
  const ProgramRun show = Run({"show", "game.nes", "rengou"});
  // The whole row is matched: member 2 with POWER 77 and zeros for the other stats, which were
  // never written.
  EXPECT_NE(show.out.find("       2    0      0     77        0\n"), std::string::npos) << show.out;
  EXPECT_EQ(std::filesystem::file_size(rom_), std::uintmax_t{1} << 30);
#ifndef _WIN32
  // The word struct is needed because a function is also called stat.
  struct stat info {};
  ASSERT_EQ(::stat(rom_.c_str(), &info), 0);
  // st_blocks counts units of 512 bytes. The limit is 1 MiB, ample for the few blocks a sparse
  // file needs, while a filled-in file would take about 1 GiB.
  EXPECT_LT(info.st_blocks * 512, 1 << 20) << "the sparse ROM was filled in";
#endif
}

// Passes a Japanese file name through the arguments, the file system and an error message, on each
// platform the tests run on.
TEST_F(TeamsProgram, ANameBeyondAsciiSurvivesTheCommandLine) {
  const std::string name = "\xE3\x83\x81\xE3\x83\xBC\xE3\x83\xA0.nes";  // チーム.nes, UTF-8
  // Made from a u8string so that the bytes are taken as UTF-8. A path made from a plain
  // std::string would be read in the system's own code page on Windows and could name another
  // file.
  const std::filesystem::path path = folder_.path() / std::u8string(name.begin(), name.end());
  {
    // The block closes the file before the program opens it, so the whole ROM has been written by
    // then.
    std::ofstream out(path, std::ios::binary);
    const Bytes rom = SampleRom();
    out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
  }
  const ProgramRun set = Run({"set", name, "nekketsu", "1", "hp", "77"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Run({"export", name, "--format", "csv"}).out.find("Nekketsu,1,77,") != std::string::npos, true);
  // The message must repeat the name's bytes as they were given, neither escaped nor replaced.
  const ProgramRun missing = Run({"show", "missing-" + name});
  EXPECT_EQ(missing.err, "zelvano-teams: missing-" + name + ": File not found.\n");
}

}  // namespace
}  // namespace zelvano::testing
