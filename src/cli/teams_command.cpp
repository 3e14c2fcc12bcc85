#include "cli/teams_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/apply_command.h"
#include "cli/diff_command.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/info_command.h"
#include "host/in_place_write.h"
#include "cli/merge_command.h"
#include "core/message_text.h"
#include "cli/patch_command.h"
#include "cli/play_command.h"
#include "core/rom_admission.h"
#include "core/rom_archive.h"
#include "cli/set_command.h"
#include "cli/shown_text.h"
#include "cli/show_command.h"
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

std::string ProgramFooter() {
  return "Teams are named in any case (" + TeamWord(0) + ", " + TeamName(kTeamCount - 1) + ") or numbered " +
         TeamNumberText() + " in table order:\n" + TeamNameList() + ".\nMembers are " + MemberNumberText() +
         "; stats are " + StatKeyList("and") + ". Values are " + ValueRangeText() + ", written 120, 0x78\nor $78 " +
         TypedValueAdvice("$78") +
         ". One rule holds in every format (text,\n"
         "CSV, JSON) and argument: blanks around a name or a number are ignored, names and keys are\n"
         "read in any case, and JSON takes a number either as a number or as a string holding one.\n\n"
         "Examples:\n"
         "  zelvano-teams show game.nes " +
         TeamWord(2) +
         "\n"
         "  zelvano-teams export game.nes --output teams.csv\n"
         "  zelvano-teams import game.nes teams.csv --dry-run\n"
         "  zelvano-teams set game.nes " +
         TeamWord(0) +
         " 1 hp 120\n"
         "  zelvano-teams diff game.nes edited.nes\n"
         "  zelvano-teams patch original.nes game.nes --output balance.bps\n"
         "  zelvano-teams apply clean.nes balance.bps --output patched.nes\n"
         "  zelvano-teams merge original.nes balance.bps edited.nes --output merged.nes\n"
         "  zelvano-teams play game.nes\n\n"
         "Writing commands change only the team records, in place. Every command that reads them\n"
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

// The parser with every command on it.
class Program {
public:
  Program()
      : app_(
            "Shows, exports, imports and compares the five team records of a ROM, makes, applies and merges "
            "patches, and plays the ROM in an emulator that starts again on every change.",
            kProgram) {
    // Set before the commands are added, which copy it: on Windows CLI11 would otherwise take
    // "/headerless" for an option and refuse a path such as "/games/x.nes".
    app_.allow_windows_style_options(false);
    app_.set_version_flag("--version", std::string(kProgram) + " " + ZELVANO_VERSION);
    app_.require_subcommand(1);
    app_.footer(ProgramFooter());
    commands_.push_back(std::make_unique<ShowCommand>(app_));
    commands_.push_back(std::make_unique<ExportCommand>(app_));
    commands_.push_back(std::make_unique<ImportCommand>(app_));
    commands_.push_back(std::make_unique<SetCommand>(app_));
    commands_.push_back(std::make_unique<DiffCommand>(app_));
    commands_.push_back(std::make_unique<PatchCommand>(app_));
    commands_.push_back(std::make_unique<ApplyCommand>(app_));
    commands_.push_back(std::make_unique<MergeCommand>(app_));
    commands_.push_back(std::make_unique<InfoCommand>(app_));
    commands_.push_back(std::make_unique<PlayCommand>(app_, SystemProcessHost()));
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
    for (const CLI::App* command : app_.get_subcommands({}))
      if (command->check_name(first)) return;
    throw UsageError(Quoted(first) +
                     " is not a command (show, export, import, set, diff, patch, apply, merge, info, play)\n" +
                     kUsageHint);
  }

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
    Program program;
    int status = 0;
    if (const Command* command = program.Parse(argc, argv, out)) {
      failureStatus = command->FailureStatus();
      // A shell's ">> game.nes" would add what the command prints to the ROM it reads.
      RefuseStandardOutputSameAsInput(command->Inputs(), host);
      status = command->Run(out, host);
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
