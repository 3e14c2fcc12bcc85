#include "cli/command.h"

#include <CLI/CLI.hpp>

#include "cli/shown_text.h"
#include "cli/usage_error.h"

namespace zelvano::cli {

Command::Command(CLI::App& command, const std::string& description) : parser_(&command), overwrite_(command) {
  parser_->description(description);
  // What the command does not take is named here, in our words, not in the parser's.
  parser_->allow_extras();
}

bool Command::Chosen() const { return parser_->parsed(); }

void Command::RequireNoStrayArgument() const {
  std::vector<std::string> stray = parser_->remaining();
  // The parser keeps the "--" that ends the options among what it did not take.
  std::erase(stray, "--");
  if (stray.empty()) return;
  const std::string& first = stray.front();
  const std::string name = parser_->get_name();
  if (first.size() > 1 && first.starts_with("-")) throw UsageError(Quoted(first) + " is not an option of " + name);
  throw UsageError(Quoted(first) + " is one argument more than " + name + " takes");
}

}  // namespace zelvano::cli
