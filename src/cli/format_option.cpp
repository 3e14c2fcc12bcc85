#include "format_option.h"

#include <CLI/CLI.hpp>

#include "usage_error.h"

namespace zelvano::cli {

void AddFormatOption(CLI::App& command, std::string& name, const std::vector<std::string>& names,
                     const std::string& description) {
  command.add_option("--format", name, description)->check(CLI::IsMember(names));
}

void RefuseUntoldFormat(const std::string& noun, const std::string& shown, const std::string& extensions,
                        const std::vector<std::string>& names) {
  std::string choices;
  for (const std::string& name : names) choices += (choices.empty() ? "" : "|") + name;
  throw UsageError("cannot tell the " + noun + " of " + shown + " from its name (" + extensions + "); give --format " +
                   choices);
}

}  // namespace zelvano::cli
