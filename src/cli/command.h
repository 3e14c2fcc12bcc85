#pragma once

// One command of zelvano-teams: it declares its arguments on the subcommand the command table
// names it by, and runs once they are parsed. Failures leave as exceptions for the program's one
// report.

#include <string>
#include <vector>

#include "cli/overwrite_flag.h"
#include "host/host_file.h"

namespace CLI {
class App;
}

namespace zelvano::cli {

class StandardStream;

class Command {
public:
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  virtual ~Command() = default;

  // True when the command line named this command.
  bool Chosen() const;

  // Throws UsageError, in our words and bounded, for an argument the command does not take.
  void RequireNoStrayArgument() const;

  // Does the work, its results on `out` and its notes on the way (how a patch was placed) on
  // `err`, every file call through `host`; returns the exit status. Throws DataError, UsageError
  // or a file step's error, which the program reports on `err`.
  virtual int Run(StandardStream& out, StandardStream& err, Host& host) const = 0;

  // The exit status of a failure: 1, unless the command's own statuses give 1 another meaning.
  virtual int FailureStatus() const { return 1; }

  // The files the command reads, as the command line named them: what none of its outputs, its
  // standard output included, may be.
  virtual std::vector<std::string> Inputs() const = 0;

protected:
  // Takes `command`, the subcommand declared under the command's name, and describes it.
  Command(CLI::App& command, const std::string& description);

  // The subcommand, for declaring arguments.
  CLI::App& parser() const { return *parser_; }

  // The command's one --overwrite, which each file it creates joins.
  OverwriteFlag& overwrite() { return overwrite_; }

private:
  CLI::App* parser_;
  OverwriteFlag overwrite_;
};

}  // namespace zelvano::cli
