#include "cli/teams_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_table.h"
#include "host/in_place_write.h"
#include "core/message_text.h"
#include "core/rom_admission.h"
#include "core/rom_archive.h"
#include "core/team_table.h"
#include "cli/shown_text.h"
#include "host/standard_descriptors.h"
#include "host/whole_file.h"
#include "cli/standard_stream.h"
#include "cli/typed_value.h"
#include "cli/usage_error.h"
#include "cli/vocabulary_text.h"
#include "zelvano_version.h"

namespace zelvano::cli {

namespace {

constexpr const char* kProgram = "zelvano-teams";
constexpr const char* kUsageHint = "Run 'zelvano-teams --help' for usage.";

// "Example:" or "Examples:", then each line, after the notes above it when there are any.
std::string ExamplesText(const std::string& notes, const std::vector<std::string>& examples) {
  if (examples.empty()) return notes;
  std::string text = notes.empty() ? "" : notes + "\n";
  text += examples.size() == 1 ? "Example:\n" : "Examples:\n";
  for (const std::string& example : examples) text += std::string("  ") + kProgram + " " + example + "\n";
  return text;
}

std::string ProgramFooter(const std::vector<CommandRow>& table) {
  std::vector<std::string> examples;
  for (const CommandRow& row : table)
    for (std::string& example : ExamplesIn(row, Example::Shown::ProgramHelp)) examples.push_back(std::move(example));
  return "Teams are named in any case (" + TeamWord(0) + ", " + TeamName(kTeamCount - 1) + ") or numbered " +
         TeamNumberText() + " in table order:\n" + TeamNameList() + ".\nMembers are " + MemberNumberText() +
         "; stats are " + StatKeyList("and") + ". Values are " + ValueRangeText() + ", written 120, 0x78\nor $78 " +
         TypedValueAdvice("$78") +
         ". One rule holds in every format (text,\n"
         "CSV, JSON) and argument: blanks around a name or a number are ignored, names and keys are\n"
         "read in any case, and JSON takes a number either as a number or as a string holding one.\n\n" +
         ExamplesText("", examples) +
         "\nWriting commands change only the team records, in place. Every command that reads them\n"
         "refuses a file without an iNES header unless given --headerless (a dump without it) or\n"
         "--force (the usual offsets anyway), refuses --headerless on a file with one, and names a\n"
         "file of another kind (an archive, a patch, a picture). A file the command creates (an\n"
         "export, a patch, an undo patch, apply's --output) is never written over unless given\n"
         "--overwrite.\n\n"
         "Exit status: 0 success, 1 failure (a ROM or data error), 2 usage error.\n"
         "diff: 0 when the records are the same, 1 when they differ, 2 on trouble.\n"
         "play: 0 when the emulator is closed, 130 on Ctrl-C (the emulator ended first).\n"
         "Run 'zelvano-teams COMMAND --help' for a command's options.\n";
}

// The parser's own refusals name only our options, but for a value given to a flag
// ("--headerless=x"): each word is cut and escaped as a message shows any input.
std::string Bounded(std::string_view message) {
  std::string bounded;
  std::size_t at = 0;
  while (at <= message.size()) {
    const std::size_t end = std::min(message.find(' ', at), message.size());
    bounded += (at == 0 ? "" : " ") + ShownText(message.substr(at, end - at));
    at = end + 1;
  }
  return bounded;
}

// The parser with the commands of the command table on it: all of them, or only the one named
// first on the command line (a run parses one command, and declaring the others' options was
// most of the work of a short run).
class Program {
public:
  explicit Program(std::string_view chosen = {})
      : table_(CommandTable()),
        app_(
            "Shows, exports, imports and compares the five team records of a ROM, makes, applies and merges "
            "patches, and plays the ROM in an emulator that starts again on every change.",
            kProgram) {
    // Set before the commands are added, which copy it: on Windows CLI11 would otherwise take
    // "/headerless" for an option and refuse a path such as "/games/x.nes".
    app_.allow_windows_style_options(false);
    app_.set_version_flag("--version", std::string(kProgram) + " " + ZELVANO_VERSION);
    app_.require_subcommand(1);
    const bool one =
        std::any_of(table_.begin(), table_.end(), [&](const CommandRow& row) { return row.name == chosen; });
    // The program's footer is read only by the program's help.
    if (!one) app_.footer(ProgramFooter(table_));
    for (const CommandRow& row : table_) {
      if (one && row.name != chosen) continue;
      CLI::App& command = *app_.add_subcommand(row.name);
      // A subcommand starts with a copy of the program's footer; its notes are its own.
      command.footer("");
      commands_.push_back(row.make(command));
      command.footer(ExamplesText(command.get_footer(), ExamplesIn(row, Example::Shown::CommandHelp)));
    }
    // An argument's name says what it takes; CLI11 would follow it with "TEXT" in the help.
    for (CLI::App* command : app_.get_subcommands({}))
      for (CLI::Option* option : command->get_options())
        if (!option->nonpositional()) option->type_name("");
  }

  // The command the arguments name, parsed; nullptr when they asked for the help or the
  // version, which is then written to `out`. Throws UsageError.
  const Command* Parse(int argc, const char* const* argv, StandardStream& out) {
    if (argc > 1) RequireKnownFirstArgument(argv[1]);
    try {
      app_.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
      if (error.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success))
        // A value's refusal is our validator's (format_option.cpp), already bounded.
        throw UsageError(
            (dynamic_cast<const CLI::ValidationError*>(&error) ? std::string(error.what()) : Bounded(error.what())) +
            "\n" + kUsageHint);
      std::ostringstream text;
      app_.exit(error, text, text);
      out.Write(text.str());
      return nullptr;
    }
    for (const auto& command : commands_)
      if (command->Chosen()) {
        try {
          command->RequireNoStrayArgument();
        } catch (const UsageError& error) {
          throw UsageError(std::string(error.what()) + "\n" + kUsageHint);
        }
        return command.get();
      }
    throw UsageError(std::string("A subcommand is required\n") + kUsageHint);
  }

  // The parser, every command declared on it.
  const CLI::App& parser() const { return app_; }

private:
  // CLI11 takes an unknown command for a stray argument, and reports an unknown option before
  // any command as a missing command; name each for what it is.
  void RequireKnownFirstArgument(const std::string& first) const {
    if (first.starts_with("-")) {
      if (first == "--help" || first == "-h" || first == "--version") return;
      throw UsageError(Quoted(first) + " is not an option (--help, --version; a command's options follow its name)\n" +
                       kUsageHint);
    }
    std::string names;
    for (const CommandRow& row : table_) {
      if (row.name == first) return;
      names += (names.empty() ? "" : ", ") + row.name;
    }
    throw UsageError(Quoted(first) + " is not a command (" + names + ")\n" + kUsageHint);
  }

  std::vector<CommandRow> table_;
  CLI::App app_;
  std::vector<std::unique_ptr<Command>> commands_;
};

// Writes the one-line report of a failure; a standard error that fails too leaves only the status.
int Report(StandardStream& out, StandardStream& err, const std::string& message, int status) {
  out.FlushQuietly();
  try {
    err.Write(std::string(kProgram) + ": " + message + "\n");
    err.Flush();
  } catch (const std::exception&) {}
  return status;
}

}  // namespace

void DescribeTeamsCommand(const std::function<void(const CLI::App&)>& describe) {
  const Program program;
  describe(program.parser());
}

int RunTeamsCommand(int argc, const char* const* argv, Host& host) {
  StandardStream out(stdout, "standard output");
  StandardStream err(stderr, "standard error");
  int failureStatus = 1;
  try {
    // Before anything is opened, so that no file takes the place of a closed stream.
    OpenStandardDescriptors();
    Program program(argc > 1 ? argv[1] : "");
    int status = 0;
    if (const Command* command = program.Parse(argc, argv, out)) {
      failureStatus = command->FailureStatus();
      // A shell's ">> game.nes" would add what the command prints to the ROM it reads.
      RefuseStandardOutputSameAsInput(command->Inputs(), host);
      status = command->Run(out, err, host);
    }
    out.Flush();
    return status;
  } catch (const UsageError& error) {
    return Report(out, err, error.what(), 2);
  } catch (const RomIoError& error) {
    // The core's file messages are the window's, so the file they concern goes first here; a path
    // that names no file at all is said to be what it is.
    const std::string message = error.node() && !error.path().empty() ? NotAFileText(error.path(), *error.node())
                                : error.path().empty()                ? error.what()
                                                                      : AboutFile(error.path(), error.what()).Text();
    return Report(out, err, WithFinalPeriod(message), failureStatus);
  } catch (const InPlaceError& error) {
    return Report(out, err, AboutFile(error.path(), error.what()).Text(), failureStatus);
  } catch (const SeveralRomsError& error) {
    // The names follow, one a line, to be picked from with --member.
    std::string message = WithFinalPeriod(error.what());
    for (const std::string& name : error.names()) message += "\n  " + name;
    return Report(out, err, message, failureStatus);
  } catch (const NotAdmittedError& error) {
    // The core's refusal names the file; shown as the core's messages are.
    return Report(out, err, WithFinalPeriod(error.what()), failureStatus);
  } catch (const std::exception& error) {
    return Report(out, err, error.what(), failureStatus);
  }
}

}  // namespace zelvano::cli
