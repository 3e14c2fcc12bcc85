// Writes zelvano_editor(1) from the program's own table of arguments, the one its parser and its
// --help read: the synopsis, each argument as a tagged paragraph, and the help's example.
// Usage: make_editor_man_page TEMPLATE OUTPUT

#include <string>

#include "app/command_line.h"
#include "man_page.h"

namespace {

using zelvano::man::Bold;
using zelvano::man::Roff;

std::string Text(const QString& text) { return text.toStdString(); }

bool IsPositional(const zelvano::EditorArgument& argument) {
  return argument.asks == zelvano::EditorRequest::Kind::Run;
}

std::string Term(const zelvano::EditorArgument& argument) {
  if (IsPositional(argument)) return ".I " + Roff(Text(argument.names.constFirst()));
  std::string term;
  for (const QString& name : argument.names) term += (term.empty() ? "" : ", ") + Bold(Text(name));
  return term;
}

zelvano::man::Parts PageParts() {
  std::string positionals;
  std::string flags;
  std::vector<zelvano::man::Entry> entries;
  for (const zelvano::EditorArgument& argument : zelvano::EditorArguments()) {
    if (IsPositional(argument))
      positionals += ".RI [ " + Roff(Text(argument.names.constFirst())) + " ]\n";
    else
      flags += (flags.empty() ? "" : " | ") + Roff(Text(argument.names.constLast()));
    entries.push_back({Term(argument), Text(argument.description)});
  }
  std::vector<std::string> example;
  for (const QString& line : zelvano::EditorExample()) example.push_back(Text(line));
  return {{"synopsis", ".SY zelvano_editor\n" + positionals + ".YS\n.SY zelvano_editor\n.RB [ " + flags + " ]\n.YS\n"},
          {"options", zelvano::man::Entries(entries)},
          {"example", zelvano::man::CommandLines(example)}};
}

}  // namespace

int main(int argc, char** argv) { return zelvano::man::WritePage(argc, argv, PageParts); }
