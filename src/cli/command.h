#pragma once

// One command of zelvano-teams: it declares its arguments on the program's parser, and runs
// once they are parsed. Failures leave as exceptions for the program's one report.

#include <string>
#include <vector>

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

  // Does the work, every file call through `host`; returns the exit status. Throws DataError,
  // UsageError or a file step's error.
  virtual int Run(StandardStream& out, Host& host) const = 0;

  // The exit status of a failure: 1, unless the command's own statuses give 1 another meaning.
  virtual int FailureStatus() const { return 1; }

  // The files the command reads, as the command line named them: what none of its outputs, its
  // standard output included, may be.
  virtual std::vector<std::string> Inputs() const = 0;

protected:
  // Adds the subcommand `name` to `program`.
  Command(CLI::App& program, const std::string& name, const std::string& description);

  // The subcommand, for declaring arguments.
  CLI::App& parser() const { return *parser_; }

private:
  CLI::App* parser_;
};

}  // namespace zelvano::cli
