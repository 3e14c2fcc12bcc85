#include "cli/format_option.h"

#include <CLI/CLI.hpp>

#include "cli/shown_text.h"
#include "core/message_text.h"
#include "cli/usage_error.h"

namespace zelvano::cli {

namespace {

// "text, csv or json".
std::string Choices(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 < names.size() ? ", " : " or ") + names[i];
  return list;
}

}  // namespace

void AddFormatOption(CLI::App& command, std::string& name, const std::vector<std::string>& names,
                     const std::string& noun, const std::string& description) {
  // The help shows the names as the parser's own list would ("{text,csv,json}"); a refusal is in
  // our words, with the value cut as every message cuts it.
  std::string shown;
  for (const std::string& each : names) shown += (shown.empty() ? "{" : ",") + each;
  const CLI::Validator oneOf(
      [names, noun](std::string& value) -> std::string {
        for (const std::string& each : names)
          if (value == each) return {};
        return Quoted(value) + " is not a " + noun + " (" + Choices(names) + ")";
      },
      shown + "}");
  command.add_option("--format", name, description)->type_name("FORMAT")->check(oneOf);
}

void RefuseUntoldFormat(const std::string& noun, const std::string& shown, const std::string& extensions,
                        const std::vector<std::string>& names) {
  std::string choices;
  for (const std::string& name : names) choices += (choices.empty() ? "" : "|") + name;
  throw UsageError("cannot tell the " + noun + " of " + ShownName(shown) + " from its name (" + extensions +
                   "); give --format " + choices);
}

}  // namespace zelvano::cli
