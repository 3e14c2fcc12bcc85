// Every example the help prints, run as printed, through a real shell, on copies of a ROM.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "support/wide_text.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/archive_writer.h"
#include "core/integer_text.h"

namespace zelvano::testing {
namespace {

// Sets a variable of this process, which the shells it starts inherit, until it goes.
class ProcessVariable {
public:
  ProcessVariable(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    if (const char* was = std::getenv(name.c_str())) saved_ = was;
    Set(value);
  }
  ~ProcessVariable() { Set(saved_); }

private:
  void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    ::SetEnvironmentVariableW(Wide(name_).c_str(), value ? Wide(*value).c_str() : nullptr);
    _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
    value ? ::setenv(name_.c_str(), value->c_str(), 1) : ::unsetenv(name_.c_str());
#endif
  }
  std::string name_;
  std::optional<std::string> saved_;
};

class HelpExamples : public TeamsProgram {
protected:
  // play's examples find an emulator by name: the tests' stand-in under the usual names, which
  // the user closes at once.
  void SetUp() override {
    TeamsProgram::SetUp();
#ifdef _WIN32
    const char* names[] = {"fceux.exe", "mednafen.exe"};
    const char separator = ';';
#else
    const char* names[] = {"fceux", "mednafen"};
    const char separator = ':';
#endif
    for (const char* name : names) std::filesystem::copy_file(ZELVANO_STAND_IN_PROGRAM, emulators_ / name);
    std::string folder = emulators_.path().string();
#ifdef _WIN32
    folder = NativePath(folder);
#endif
    const char* path = std::getenv("PATH");
    path_.emplace("PATH", folder + separator + (path ? path : ""));
  }

  TempFolder emulators_;
  std::optional<ProcessVariable> path_;
  ProcessVariable closedAtOnce_{"STAND_IN_EXIT", "0"};
  ProcessVariable noVariable_{"ZELVANO_EMULATOR", std::nullopt};

  // Every line of the program's help and of each command's help.
  std::vector<std::string> HelpLines() {
    std::vector<std::string> lines;
    std::vector<std::string> commands = CommandNames();
    commands.insert(commands.begin(), "");
    for (const std::string& command : commands) {
      std::vector<std::string> arguments;
      if (!command.empty()) arguments.push_back(command);
      arguments.push_back("--help");
      std::istringstream help(Run(arguments).out);
      for (std::string line; std::getline(help, line);) lines.push_back(line);
    }
    return lines;
  }

  // The lines of the helps that run the program.
  std::vector<std::string> Examples() {
    std::vector<std::string> examples;
    for (const std::string& line : HelpLines())
      if (line.starts_with("  zelvano-teams ")) examples.push_back(line.substr(2));
    return examples;
  }

  // The files the examples name, fresh for each; none that `example` is to create.
  void Prepare(const std::string& example) {
    for (const char* name : {"game.nes", "original.nes", "clean.nes"}) WriteFile(At(name), SampleRom());
    WriteZip(At("game.zip"), {{"Game (J).nes", SampleRom()}});
    Bytes edited = SampleRom();
    edited[StatOffset(2, 2, 1)] = 40;
    WriteFile(At("edited.nes"), edited);
    const struct {
      const char* name;
      std::vector<std::string> made;
    } inputs[] = {{"teams.csv", {"export", "game.nes", "--output", "teams.csv"}},
                  {"balance.bps", {"patch", "original.nes", "edited.nes", "--output", "balance.bps"}},
                  {"undo.ips", {"patch", "edited.nes", "original.nes", "--output", "undo.ips"}}};
    for (const auto& input : inputs) {
      std::filesystem::remove(At(input.name));
      if (example.find(std::string("--output ") + input.name) == std::string::npos) {
        ASSERT_EQ(Run(input.made).status, 0) << input.name;
      }
    }
    for (const char* name : {"teams.json", "patched.nes", "merged.nes"}) std::filesystem::remove(At(name));
  }
};

// Each argument and option is named by what it takes (ROM, OUT, FORMAT), never by the parser's
// own word for a string or a number.
TEST_F(HelpExamples, NameWhatEachArgumentTakes) {
  const std::vector<std::string> lines = HelpLines();
  ASSERT_GE(lines.size(), 100u);
  for (const std::string& line : lines)
    for (const char* word : {" TEXT", " INT", " UINT", " FLOAT"}) EXPECT_EQ(line.find(word), std::string::npos) << line;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  ROM REQUIRED                The ROM image (.nes)"), lines.end());
}

// On Windows the examples are cmd.exe's lines and run there.
TEST_F(HelpExamples, RunAsPrinted) {
  const std::vector<std::string> examples = Examples();
  ASSERT_GE(examples.size(), 10u);
  for (const std::string& example : examples) {
    Prepare(example);
    const ProgramRun run = RunShell(example);
    EXPECT_EQ(run.status, example.starts_with("zelvano-teams diff ") ? 1 : 0) << example << "\n" << run.err;
    // An IPS cannot tell which layout it was made on: it is applied as written, and since read
    // after the header it would change another value (the value it puts back is there already),
    // the user is told both readings and the way to the other.
    const Bytes rom = SampleRom();
    const std::string cannotTell =
        example.starts_with("zelvano-teams apply ") && example.find(".ips") != std::string::npos
            ? "undo.ips: an IPS patch cannot tell which header it was made for; applied as written, and "
              "--patch-layout after-header reads it as made on a headerless dump:\n"
              "  as written: no team value changes\n"
              "  made on a headerless dump: Rengou member 1 SPEED: " +
                  std::to_string(rom[StatOffset(3, 1, 1)]) + " -> " + std::to_string(rom[StatOffset(2, 2, 1)]) + "\n"
            : "";
    if (example.find("zelvano-teams play ") != std::string::npos) {
      // The emulator started on the ROM, said so and was closed at once; only watching says more.
      EXPECT_NE(run.out.find(" started as "), std::string::npos) << example << "\n" << run.out;
      EXPECT_NE(run.err.find(" writes to standard error\n"), std::string::npos) << example << "\n" << run.err;
      EXPECT_EQ(run.err.starts_with("Playing game.nes in "), example.find("--once") == std::string::npos) << run.err;
      continue;
    }
    EXPECT_EQ(run.err, cannotTell) << example;
    if (example.starts_with("zelvano-teams set ")) {
      // The value the line means, as a person reads it, is the value written.
      std::string value = example.substr(example.rfind(' ') + 1);
      if (value.starts_with("'") && value.ends_with("'")) value = value.substr(1, value.size() - 2);
      EXPECT_TRUE(run.out.ends_with("-> " + std::to_string(ParseInteger(value)) + "\n")) << example << "\n" << run.out;
    }
  }
}

}  // namespace
}  // namespace zelvano::testing
