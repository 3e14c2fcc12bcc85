// Writes zelvano-teams(1) from the program's own parser: each command's synopsis, description,
// arguments and options with their argument names, what an option needs or excludes, and the
// command's notes and examples, so that the page says what the program parses.
// Usage: make_teams_man_page TEMPLATE OUTPUT

#include <CLI/CLI.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "man_page.h"
#include "cli/teams_command.h"

namespace {

using zelvano::man::Bold;
using zelvano::man::Entry;
using zelvano::man::Roff;

constexpr const char* kProgram = "zelvano-teams";

bool IsHelp(const CLI::App& command, const CLI::Option& option) { return &option == command.get_help_ptr(); }

bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

// The option's long name, or its short one: "--output", "-h".
std::string OptionName(const CLI::Option& option) {
  if (!option.get_lnames().empty()) return "--" + option.get_lnames().front();
  if (!option.get_snames().empty()) return "-" + option.get_snames().front();
  return option.get_name();
}

// What the value is called ("FILE"), without a validator's list of choices.
std::string ValueName(const CLI::Option& option) {
  std::string name = option.get_type_name();
  name = name.substr(0, name.find(':'));
  // CLI11's own names say what a value is made of, not what it is for.
  static const std::set<std::string> unnamed = {"", "TEXT", "INT", "UINT", "FLOAT", "NUMBER", "BOOLEAN", "ENUM"};
  if (unnamed.contains(name))
    throw std::runtime_error(OptionName(option) + " takes a value that has no name (give it a type_name)");
  return name;
}

// "--output" with "FILE", "--dry-run", or "ROM", set as the page shows them.
std::string Term(const CLI::Option& option) {
  if (option.get_positional()) return ".I " + Roff(option.get_name());
  std::vector<std::string> names;
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  std::string term;
  for (const std::string& name : names) term += (term.empty() ? "" : ", ") + Bold(name);
  if (TakesValue(option)) term += " \\fI" + Roff(ValueName(option)) + "\\fR";
  return term;
}

std::string NameList(const std::set<CLI::Option*>& options) {
  std::vector<std::string> names;
  for (const CLI::Option* option : options) names.push_back(OptionName(*option));
  std::sort(names.begin(), names.end());  // the set is ordered by address
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::vector<Entry> Entries(const CLI::App& command) {
  std::vector<Entry> entries;
  // Positionals first, in their order, as the synopsis names them.
  for (const bool positional : {true, false}) {
    for (const CLI::Option* option : command.get_options()) {
      if (option->get_positional() != positional) continue;
      if (command.get_parent() != nullptr && IsHelp(command, *option)) continue;
      std::string description = option->get_description();
      if (!option->get_needs().empty()) description += ". Only with " + NameList(option->get_needs());
      if (!option->get_excludes().empty()) description += ". Not with " + NameList(option->get_excludes());
      entries.push_back({Term(*option), description});
    }
  }
  return entries;
}

// ".SY" lines: the command, its options (optional ones in brackets), then its positionals.
std::string Synopsis(const CLI::App& command) {
  std::string out = ".SY \"" + Roff(std::string(kProgram) + " " + command.get_name()) + "\"\n";
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_positional() || IsHelp(command, *option)) continue;
    const std::string name = Roff(OptionName(*option));
    if (!option->get_required())
      out += ".OP " + name + (TakesValue(*option) ? " " + Roff(ValueName(*option)) : "") + "\n";
    else
      out += (TakesValue(*option) ? ".BI " + name + " \" " + Roff(ValueName(*option)) + "\"" : ".B " + name) + "\n";
  }
  for (const CLI::Option* option : command.get_options()) {
    if (!option->get_positional()) continue;
    out +=
        option->get_required() ? ".I " + Roff(option->get_name()) + "\n" : ".RI [ " + Roff(option->get_name()) + " ]\n";
  }
  return out + ".YS\n";
}

// The program's own flags, as "[--help|--version]".
std::string ProgramSynopsis(const CLI::App& program) {
  std::string flags;
  for (const CLI::Option* option : program.get_options())
    flags += (flags.empty() ? "" : " | ") + Roff(OptionName(*option));
  return ".SY " + Roff(kProgram) + "\n.RB [ " + flags + " ]\n.YS\n";
}

std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

zelvano::man::Parts PageParts(const CLI::App& program) {
  const std::vector<const CLI::App*> commands = program.get_subcommands({});
  if (commands.empty()) throw std::runtime_error("the program declares no command");
  std::string names;
  std::string synopsis;
  std::string sections;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const CLI::App& command = *commands[i];
    names += (i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + command.get_name();
    synopsis += Synopsis(command);
    sections += ".SS " + Roff(command.get_name()) + "\n" + Roff(Sentence(command.get_description())) + "\n" +
                zelvano::man::Entries(Entries(command)) + zelvano::man::Paragraphs(command.get_footer());
  }
  return {{"names", names},
          {"synopsis", synopsis + ProgramSynopsis(program)},
          {"options", zelvano::man::Entries(Entries(program))},
          {"commands", sections},
          {"examples", zelvano::man::CommandLines(zelvano::man::IndentedLines(program.get_footer()))}};
}

}  // namespace

int main(int argc, char** argv) {
  return zelvano::man::WritePage(argc, argv, [] {
    zelvano::man::Parts parts;
    zelvano::cli::DescribeTeamsCommand([&](const CLI::App& program) { parts = PageParts(program); });
    return parts;
  });
}
