/*
 * Builds the list of commands that the command line and the help texts work from. Each row pairs a
 * name with a plain function pointer that constructs the command on a given subcommand, so
 * building the table constructs no command. Examples carry a mark for the help they belong to, and
 * a second function filters one row's examples by that mark.
 */
#include "cli/command_table.h"

#include "cli/apply_command.h"
#include "cli/diff_command.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/info_command.h"
#include "cli/merge_command.h"
#include "cli/patch_command.h"
#include "cli/play_command.h"
#include "cli/set_command.h"
#include "cli/show_command.h"
#include "cli/typed_value.h"
#include "cli/vocabulary_text.h"

namespace zelvano::cli {

namespace {

// Fits a command whose constructor needs just the subcommand to the one pointer type of
// CommandRow::make. The result is held as a Command, whose virtual destructor lets the owner
// delete it.
template <class C>
std::unique_ptr<Command> Make(CLI::App& command) {
  return std::make_unique<C>(command);
}

// play starts and watches its emulator through the system's processes.
std::unique_ptr<Command> MakePlay(CLI::App& command) {
  // Passes a second constructor argument, which Make has no place for, so this row needs a maker
  // of its own.
  return std::make_unique<PlayCommand>(command, SystemProcessHost());
}

constexpr Example::Shown kCommandHelp = Example::Shown::CommandHelp;
constexpr Example::Shown kProgramHelp = Example::Shown::ProgramHelp;

}  // namespace

// Team and stat words are asked of the vocabulary functions on each call, so the examples follow a
// change of those words.
std::vector<CommandRow> CommandTable() {
  // The program's help runs one example a command, export's CSV into import's; a command's help
  // shows its own, the hexadecimal value written as this platform's prompt takes it.
  return {
      {"show", Make<ShowCommand>, {{"show game.nes " + TeamWord(2)}}},
      {"export",
       Make<ExportCommand>,
       {{"export game.nes --output teams.csv", kProgramHelp}, {"export game.nes --output teams.json", kCommandHelp}}},
      {"import",
       Make<ImportCommand>,
       {{"import game.nes teams.csv --dry-run"},
        {"import game.nes teams.csv", kCommandHelp},
        {"export game.nes --format csv | zelvano-teams import game.nes - --format csv", kCommandHelp}}},
      {"set",
       Make<SetCommand>,
       {{"set game.nes " + TeamWord(0) + " 1 hp 120"},
        {"set game.nes 3 5 " + StatKey(1) + " " + TypedValue("$40"), kCommandHelp},
        {"set game.nes 3 5 " + StatKey(1) + " 0x40", kCommandHelp}}},
      {"diff", Make<DiffCommand>, {{"diff game.nes edited.nes"}, {"diff game.nes balance.bps", kCommandHelp}}},
      {"patch", Make<PatchCommand>, {{"patch original.nes game.nes --output balance.bps"}}},
      {"apply",
       Make<ApplyCommand>,
       {{"apply clean.nes balance.bps --output patched.nes"}, {"apply game.nes undo.ips --in-place", kCommandHelp}}},
      {"merge", Make<MergeCommand>, {{"merge original.nes balance.bps edited.nes --output merged.nes"}}},
      {"info", Make<InfoCommand>, {{"info game.nes", kCommandHelp}, {"info game.zip --format json", kCommandHelp}}},
      {"play",
       MakePlay,
       {{"play game.nes"},
        {"play game.nes --emulator \"mednafen -video.fs 0\"", kCommandHelp},
        {"import game.nes teams.csv && zelvano-teams play game.nes --once", kCommandHelp}}},
  };
}

std::vector<std::string> ExamplesIn(const CommandRow& row, Example::Shown help) {
  std::vector<std::string> lines;
  // For export's row, ProgramHelp yields just the teams.csv line and CommandHelp just the
  // teams.json line; info's row yields nothing for ProgramHelp.
  for (const Example& example : row.examples)
    if (example.shown == Example::Shown::Everywhere || example.shown == help) lines.push_back(example.arguments);
  return lines;
}

}  // namespace zelvano::cli
