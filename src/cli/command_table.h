#pragma once

// Every command of zelvano-teams in one table: its name, how it is made, and the lines that
// show it at work. The parser, the program's help and each command's help, and the tests that
// go through every command read it, so a new command is a new row.

#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zelvano::cli {

class Command;

// A line of the help that runs the program, as typed after "zelvano-teams " (it may pipe into
// another run).
struct Example {
  // Which help prints the line: both, or only the command's own or only the program's.
  enum class Shown { Everywhere, CommandHelp, ProgramHelp };

  std::string arguments;
  Shown shown = Shown::Everywhere;
};

// One command: its name, how it is made on the subcommand declared under that name (declaring
// its own arguments there), and its examples in the order the helps print them.
struct CommandRow {
  std::string name;
  std::unique_ptr<Command> (*make)(CLI::App& command);
  std::vector<Example> examples;
};

// Every command, in the order the help lists them.
std::vector<CommandRow> CommandTable();

// The arguments of each of `row`'s examples that `help` (CommandHelp or ProgramHelp) prints.
std::vector<std::string> ExamplesIn(const CommandRow& row, Example::Shown help);

}  // namespace zelvano::cli
