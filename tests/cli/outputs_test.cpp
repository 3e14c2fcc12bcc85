// Where the results go: files the commands create (--overwrite), standard output (checked,
// and "-"), standard input ("-"), and paths that look like Windows options.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cli_fixture.h"
#include "support/named_row.h"

namespace zelvano::testing {
namespace {

// Takes the whole length of the view, so program output held in a std::string keeps its zero
// bytes; a literal ends at its first zero byte.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The size test has to come first: std::equal walks the whole prefix and would read past the end
// of a shorter file.
bool StartsWith(const Bytes& bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Gives each test a folder where clean.nes and edited.nes differ in one byte, change.ips is the
// patch between them, and edit.csv holds a small team table. The commands then run against
// game.nes, which the tests read back through rom_.
class Outputs : public TeamsProgram {
protected:
  void SetUp() override {
    TeamsProgram::SetUp();
    WriteFile(At("clean.nes"), SampleRom());
    edited_ = SampleRom();
    // StatOffset counts teams from 0 but members from 1, and stat 1 is speed. This byte is
    // therefore what "set game.nes reihou 2 speed 40" writes, and later tests compare the ROM with
    // edited_ on that basis.
    edited_[StatOffset(2, 2, 1)] = 40;
    WriteFile(At("edited.nes"), edited_);
    WriteFile(At("edit.csv"), Text("team,member,hp\nReihou,1,9\n"));
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no test goes on without
    // change.ips.
    ASSERT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "change.ips"}).status, 0);
  }
  // The full content of edited.nes, kept as the expected result of patching, setting and
  // importing.
  Bytes edited_;
};

// One command that creates a file called "taken", with what is needed to recognise a successful
// run.
struct CreatedFile {
  const char* name;
  std::vector<std::string> arguments;  // they create "taken"
  const char* writtenStart;            // how the new "taken" begins
  // Also decides whether --force is tried: only the set and import rows, which write the ROM, get
  // it. The patch command treats that option as a usage error, which would hide the refusal under
  // test.
  bool changesRom;
};
using testing::PrintTo;

class EachCreatedFile : public Outputs, public ::testing::WithParamInterface<CreatedFile> {};

// --overwrite alone lets a file the command creates replace one already there; --force, which
// only lets a ROM without its signature be written, never does.
TEST_P(EachCreatedFile, IsKeptUnlessOverwriteIsGiven) {
  const CreatedFile& row = GetParam();
  WriteFile(At("taken"), Text("keep me"));
  // For rows that leave the ROM alone, the second pass repeats the plain command. That still shows
  // that a first refusal does not open the way for a second run.
  for (const char* flag : {"", "--force"}) {
    std::vector<std::string> arguments = row.arguments;
    if (*flag && row.changesRom) arguments.push_back(flag);
    const ProgramRun refused = Run(arguments);
    EXPECT_EQ(refused.status, 1) << flag;
    EXPECT_EQ(refused.err, "zelvano-teams: taken already exists; --overwrite replaces it\n") << flag;
    EXPECT_EQ(ReadFile(At("taken")), Text("keep me"));
    // A set or import that cannot store its undo patch must not change the ROM either, or the
    // change would be left without its undo.
    EXPECT_EQ(ReadFile(rom_), SampleRom());
  }
  std::vector<std::string> arguments = row.arguments;
  // The arguments are copied afresh from the row, so --overwrite is tested without a --force left
  // over from the loop.
  arguments.push_back("--overwrite");
  const ProgramRun replaced = Run(arguments);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_TRUE(StartsWith(ReadFile(At("taken")), row.writtenStart));
  // Works in both directions: set and import must really have changed the ROM, while export, patch
  // and apply must have left it identical.
  EXPECT_EQ(ReadFile(rom_) != SampleRom(), row.changesRom);
}

// GoogleTest builds the test names from the lambda's result, so each name has to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outputs, EachCreatedFile,
    ::testing::Values(
        CreatedFile{
            "ExportOutput", {"export", "game.nes", "--output", "taken", "--format", "csv"}, "team,member,", false},
        CreatedFile{"PatchOutput",
                    {"patch", "clean.nes", "edited.nes", "--output", "taken", "--format", "ips"},
                    "PATCH",
                    false},
        CreatedFile{"ApplyOutput", {"apply", "clean.nes", "change.ips", "--output", "taken"}, "NES\x1a", false},
        CreatedFile{"SetUndoPatch", {"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "taken"}, "PATCH", true},
        CreatedFile{"ImportUndoPatch", {"import", "game.nes", "edit.csv", "--undo-patch", "taken"}, "PATCH", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses a ROM without its signature, so the command needs --force. Given --overwrite instead, it
// must stop before either the ROM or the undo patch is written.
TEST_F(Outputs, OverwriteNeverStandsInForForce) {
  const Bytes plain = SampleRom(/*signature=*/false);
  WriteFile(rom_, plain);
  const ProgramRun refused = Run({"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "u.ips", "--overwrite"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "zelvano-teams: game.nes has no iNES header, so it is not opened as an NES ROM. If it is a dump without "
            "its 16-byte header, give --headerless; --force reads it at the usual offsets anyway.\n");
  EXPECT_EQ(ReadFile(rom_), plain);
  EXPECT_FALSE(std::filesystem::exists(At("u.ips")));
  // Neither flag is offered where it means nothing.
  EXPECT_EQ(Run({"patch", "clean.nes", "edited.nes", "--output", "p.ips", "--force"}).status, 2);
  // Without --output the export goes to standard output, where there is nothing to replace, so the
  // option is answered with a usage message.
  EXPECT_EQ(Run({"export", "game.nes", "--overwrite"}).err,
            "zelvano-teams: --overwrite requires --output\nRun 'zelvano-teams --help' for usage.\n");
}

TEST_F(Outputs, DashWritesTheResultToStandardOutput) {
  const ProgramRun exported = Run({"export", "game.nes", "--output", "-", "--format", "json"});
  EXPECT_EQ(exported.status, 0);
  // Both runs must print the same text, so "-" adds nothing to the output and changes nothing in
  // it.
  EXPECT_EQ(exported.out, Run({"export", "game.nes", "--format", "json"}).out);
  EXPECT_FALSE(std::filesystem::exists(At("-")));

  const ProgramRun patch = Run({"patch", "clean.nes", "edited.nes", "--output", "-", "--format", "ips"});
  EXPECT_EQ(patch.status, 0);
  // SetUp made change.ips from the same two files, so the streamed patch has to match it byte for
  // byte. Any newline translation or added message on standard output would show here.
  EXPECT_EQ(Text(patch.out), ReadFile(At("change.ips")));
  const ProgramRun applied = Run({"apply", "clean.nes", "change.ips", "--output", "-"});
  EXPECT_EQ(Text(applied.out), edited_);
  EXPECT_FALSE(std::filesystem::exists(At("-")));
}

// Standard output that the shell sends into one of the command's own inputs would append to it
// ("-", the default of export and of every command's lines, /dev/stdout): refused before
// anything is read, as an --output naming an input is, and every file stays as it was.
TEST_F(Outputs, StandardOutputThatIsAnInputIsRefusedWhateverNamesIt) {
  WriteFile(At("log.txt"), Text("log\n"));
  std::vector<std::pair<std::string, std::string>> rows = {
      {"zelvano-teams apply game.nes change.ips --output - >> game.nes", "game.nes"},
      {"zelvano-teams export game.nes --output - >> game.nes", "game.nes"},
      {"zelvano-teams export game.nes >> game.nes", "game.nes"},
      {"zelvano-teams show game.nes >> game.nes", "game.nes"},
      {"zelvano-teams set game.nes 1 1 hp 1 >> game.nes", "game.nes"},
      {"zelvano-teams import game.nes edit.csv >> edit.csv", "edit.csv"},
      {"zelvano-teams diff clean.nes change.ips >> change.ips", "change.ips"},
      {"zelvano-teams patch clean.nes edited.nes --output - --format ips >> edited.nes", "edited.nes"},
      {"zelvano-teams merge clean.nes change.ips --output - --format ips >> change.ips", "change.ips"},
  };
#ifndef _WIN32
  std::filesystem::create_hard_link(rom_, At("twin.nes"));
  rows.push_back({"zelvano-teams apply game.nes change.ips --output /dev/stdout >> twin.nes", "game.nes"});
#endif
  const auto files = [&] {
    std::map<std::string, Bytes> held;
    for (const char* name : {"game.nes", "clean.nes", "edited.nes", "edit.csv", "change.ips", "log.txt"})
      held[name] = ReadFile(At(name));
    return held;
  };
  const auto before = files();
  for (const auto& [line, input] : rows) {
    const ProgramRun run = RunShell(line);
    EXPECT_EQ(run.status, line.find(" diff ") != std::string::npos ? 2 : 1) << line;
    EXPECT_EQ(run.err, "zelvano-teams: standard output is the same file as " + input + "; write to another file\n")
        << line;
    EXPECT_EQ(files(), before) << line;
  }
  // Into any other file it goes as before.
  const ProgramRun logged = RunShell("zelvano-teams export game.nes --format csv >> log.txt");
  EXPECT_EQ(logged.status, 0) << logged.err;
  EXPECT_TRUE(StartsWith(ReadFile(At("log.txt")), "log\nteam,member,"));
}

// An undo patch is a file beside the ROM: "-" is refused as a usage error, rather than write a
// file called "-" or put the patch among the lines the command prints.
TEST_F(Outputs, AnUndoPatchIsNeverStandardOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "-"},
        std::vector<std::string>{"import", "game.nes", "edit.csv", "--undo-patch", "-"}}) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_EQ(run.out, "") << arguments[0];
    EXPECT_EQ(run.err,
              "zelvano-teams: --undo-patch: '-' would be standard output, and this is a file; name it (./- for a file "
              "called -)\nRun 'zelvano-teams --help' for usage.\n");
    EXPECT_FALSE(std::filesystem::exists(At("-")));
    EXPECT_EQ(ReadFile(rom_), SampleRom());
  }
  const ProgramRun named = Run({"set", "game.nes", "1", "1", "hp", "1", "--undo-patch", "./-"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(StartsWith(ReadFile(At("-")), "PATCH"));
}

// The folder as a path that starts with "/".
std::string RootedPath(const std::filesystem::path& folder) {
#ifdef _WIN32
  // Under Wine such a path names the host's own file system; Wine says where the folder lies there.
  using UnixName = char*(CDECL*)(LPCWSTR);
  // Only Wine's kernel32 exports this function. On Windows itself the lookup gives null and the
  // drive letter is removed further down instead.
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName != nullptr) {
    char* name = unixName(folder.wstring().c_str());
    // The name is copied before its buffer is freed. A null name becomes an empty string, which
    // the caller's check for a leading slash then reports.
    std::string rooted = name != nullptr ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return rooted;
  }
  // On Windows it starts at the current drive's root.
  std::string rooted = folder.string();
  // For "C:\Temp\x" the colon is at index 1, so the text from index 2 remains and becomes
  // "/Temp/x". Without a colon, npos + 1 wraps to 0 and the whole path is kept. The result only
  // names the folder while its drive is the current one.
  rooted = rooted.substr(rooted.find(':') + 1);
  for (char& c : rooted)
    if (c == '\\') c = '/';
  return rooted;
#else
  return folder.string();
#endif
}

// On Windows CLI11 would read "/headerless" as the option and refuse "/users/...".
TEST_F(Outputs, APathStartingWithASlashIsAPath) {
  const std::string rooted = RootedPath(folder_.path());
  // Stops the test if the path does not have the form under test, since the commands below would
  // then prove nothing.
  ASSERT_TRUE(rooted.starts_with("/")) << rooted;
  const ProgramRun set = Run({"set", rooted + "/game.nes", "reihou", "2", "speed", "40"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(ReadFile(rom_), edited_);
  const ProgramRun show = Run({"show", rooted + "/game.nes", "reihou"});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("Reihou\n"), std::string::npos) << show.out;
  // Status 1 with a missing file shows that the argument was taken as a path; read as an option,
  // it would have left show without its ROM.
  const ProgramRun option = Run({"show", "/headerless"});
  EXPECT_EQ(option.status, 1);
  EXPECT_EQ(option.err, "zelvano-teams: /headerless: File not found.\n");
}

#ifndef _WIN32
// One shell command line whose standard output cannot be written or is closed, with the exit
// status and the exact error text it must give.
struct BrokenOutput {
  const char* name;
  std::string line;
  int status;
  std::string err;
};

class BrokenStandardOutput : public Outputs, public ::testing::WithParamInterface<BrokenOutput> {};

const std::string kFull = "zelvano-teams: standard output: Disk full.\n";

// /dev/full takes the shell's redirection as any file would, and fails every write with ENOSPC.
TEST_P(BrokenStandardOutput, IsAFailureAndTheRomStaysAsItWas) {
  const BrokenOutput& row = GetParam();
  const ProgramRun run = RunShell(row.line);
  EXPECT_EQ(run.status, row.status);
  EXPECT_EQ(run.err, row.err);
  EXPECT_EQ(ReadFile(rom_), SampleRom());
  // This matters for the Set row, the only one that names u.ips: a change that was not made must
  // leave no undo patch behind.
  EXPECT_FALSE(std::filesystem::exists(At("u.ips")));
}

// Diff is the one failing row that ends with 2 instead of 1. With standard error full as well, the
// message is lost, so the exit status alone reports the failure.
INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStandardOutput,
    ::testing::Values(
        BrokenOutput{"Export", "zelvano-teams export game.nes > /dev/full", 1, kFull},
        BrokenOutput{"ExportToDash", "zelvano-teams export game.nes --output - > /dev/full", 1, kFull},
        BrokenOutput{"Show", "zelvano-teams show game.nes > /dev/full", 1, kFull},
        BrokenOutput{"Diff", "zelvano-teams diff game.nes edited.nes > /dev/full", 2, kFull},
        BrokenOutput{"Help", "zelvano-teams --help > /dev/full", 1, kFull},
        BrokenOutput{"CommandHelp", "zelvano-teams set --help > /dev/full", 1, kFull},
        BrokenOutput{"Version", "zelvano-teams --version > /dev/full", 1, kFull},
        BrokenOutput{"Patch", "zelvano-teams patch clean.nes edited.nes --output - --format bps > /dev/full", 1, kFull},
        // The change is printed first: output that fails stops it before the ROM is written.
        BrokenOutput{"Set", "zelvano-teams set game.nes 1 1 hp 1 --undo-patch u.ips > /dev/full", 1, kFull},
        BrokenOutput{"StandardErrorToo", "zelvano-teams show game.nes > /dev/full 2> /dev/full", 1, ""},
        // A closed standard output is the null device, as if sent to /dev/null.
        BrokenOutput{"Closed", "zelvano-teams show game.nes >&-", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outputs, DashReadsTheImportFromStandardInput) {
  const ProgramRun piped = RunShell(
      "zelvano-teams export game.nes --format csv | sed 's/^Reihou,2,\\([0-9]*\\),[0-9]*,/Reihou,2,\\1,40,/' | "
      "zelvano-teams import game.nes - --format csv");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(ReadFile(rom_), edited_);

  EXPECT_EQ(RunShell("zelvano-teams import game.nes - --format csv < edit.csv").status, 0);
  EXPECT_EQ(ReadFile(rom_)[StatOffset(2, 1, 0)], 9);

  const ProgramRun broken =
      RunShell("printf 'team,member,hp\\nReihou,1,x\\n' | zelvano-teams import game.nes - --format csv");
  EXPECT_EQ(broken.err, "zelvano-teams: standard input:2: 'x' is not a valid integer value\n");
  const ProgramRun untold = RunShell("zelvano-teams import game.nes - < edit.csv");
  EXPECT_EQ(untold.status, 2);
  EXPECT_EQ(untold.err,
            "zelvano-teams: cannot tell the format of standard input from its name (.txt, .csv, .json); "
            "give --format text|csv|json\n");
  // Blank lines, which a CSV reader skips, up to the limit and past it.
  const ProgramRun large = RunShell("yes '' | head -c 17000000 | zelvano-teams import game.nes - --format csv");
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.err, "zelvano-teams: standard input: larger than 16 MiB, too large for a team table\n");
}
#endif

}  // namespace
}  // namespace zelvano::testing
