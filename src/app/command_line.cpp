/*
 * Sorts the editor's arguments into a request to run, answer or complain, and builds the texts
 * that answer. One table, EditorArguments, feeds the parser, the usage line and the help, so an
 * entry added there reaches all three. The parser keeps no state between calls, and must cope with
 * lists that still hold Qt's options as well as lists Qt has already stripped. Qt's options are
 * therefore recognised by name and stepped over, values included, so that a value is not mistaken
 * for the ROM.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <optional>

#include "zelvano_version.h"

namespace zelvano {

namespace {

// Matches whole spellings only: "--help" is found, while "-help" or "--hel" gives nullopt and goes
// on to the Qt lists. The Run entry is skipped because its name is a placeholder to show, not
// something to type.
std::optional<EditorRequest::Kind> AskedFor(const QString& argument) {
  for (const EditorArgument& option : EditorArguments())
    if (option.asks != EditorRequest::Kind::Run && option.names.contains(argument)) return option.asks;
  return std::nullopt;
}

// Qt's own options, which QApplication takes out of the arguments (with one dash or two); those
// of the first list take the next argument as their value unless given as -option=value.
constexpr std::array kQtOptionsWithValue = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "geometry",
                                            "qwindowicon",
                                            "icon",
                                            "qwindowtitle",
                                            "title",
                                            "session",
                                            "style",
                                            "stylesheet",
                                            "display",
                                            "name",
                                            "visual"};
// These stand alone, so the argument after one of them is read on its own, as an option or the
// ROM.
constexpr std::array kQtFlags = {"reverse", "testability", "widgetcount", "nograb", "dograb", "qmljsdebugger"};

// N is deduced, so the two lists can differ in length. The comparison is exact and case-sensitive.
template <std::size_t N>
bool Names(const std::array<const char*, N>& names, const QString& option) {
  for (const char* name : names)
    if (option == QLatin1String(name)) return true;
  return false;
}

// How many arguments Qt's option at `argument` takes up, itself included; 0 when it is not one.
int QtOptionLength(const QString& argument) {
  // One or two dashes are cut, so "-style" and "--style" both become "style".
  QString option = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
  const qsizetype equals = option.indexOf(QLatin1Char('='));
  // With the value attached, nothing more is consumed: "-style=fusion" is looked up as "style" and
  // gives 1. Only the part before the first '=' counts, so a value may hold further ones.
  if (equals >= 0)
    return Names(kQtOptionsWithValue, option.left(equals)) || Names(kQtFlags, option.left(equals)) ? 1 : 0;
  // The option and the value that follows it: "-platform offscreen" gives 2.
  if (Names(kQtOptionsWithValue, option)) return 2;
  return Names(kQtFlags, option) ? 1 : 0;
}

}  // namespace

// The order matters to the output alone, since the parser looks names up. The first name of a Run
// entry is what the usage line shows in brackets.
QList<EditorArgument> EditorArguments() {
  return {{{QStringLiteral("ROM")},
           EditorRequest::Kind::Run,
           QStringLiteral("open this .nes file at once, as if chosen with Load Rom")},
          {{QStringLiteral("-h"), QStringLiteral("--help")},
           EditorRequest::Kind::Help,
           QStringLiteral("print this help and exit")},
          {{QStringLiteral("--version")}, EditorRequest::Kind::Version, QStringLiteral("print the version and exit")}};
}

QString EditorUsage() {
  QString usage = QStringLiteral("zelvano_editor");
  for (const EditorArgument& argument : EditorArguments())
    if (argument.asks == EditorRequest::Kind::Run) usage += QStringLiteral(" [%1]").arg(argument.names.constFirst());
  return usage;
}

QStringList EditorExample() {
#ifdef Q_OS_WIN
  // In the folder the zip was unpacked into, which holds the demo ROM; cmd.exe's own copy.
  return {QStringLiteral("copy demo.nes game.nes"), QStringLiteral("zelvano_editor game.nes")};
#else
  // The macro must expand to a string literal, as it is joined to its neighbours at compile time.
  return {QStringLiteral("cp " ZELVANO_EXAMPLE_ROM " demo.nes"), QStringLiteral("zelvano_editor demo.nes")};
#endif
}

// Goes left to right and stops at the first argument that settles the matter: "game.nes --help"
// asks for help and drops the ROM, while "--bogus --help" is a usage error.
EditorRequest ReadEditorArguments(const QStringList& arguments) {
  EditorRequest request;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Only the first "--" ends the options; after it, a name such as "-game.nes" is taken as the
    // ROM, and so is a second "--".
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is too short to be an option and falls through to be the ROM's name.
    if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      if (const auto kind = AskedFor(argument)) return {*kind, {}, {}};
      // The loop's own ++i counts for one, so only the rest is added: for "-style fusion
      // game.nes", i goes from 0 to 1, then to 2 at the ROM. A value missing at the end only
      // carries i past the size, which ends the loop.
      if (const int length = QtOptionLength(argument)) {
        i += length - 1;
        continue;
      }
      return {EditorRequest::Kind::Usage, {}, QStringLiteral("unknown option '%1'").arg(argument)};
    }
    if (!request.rom.isEmpty())
      return {EditorRequest::Kind::Usage, {}, QStringLiteral("one ROM at a time ('%1' is a second)").arg(argument)};
    request.rom = argument;
  }
  // The kind is still Run here, with an empty ROM name when none was given.
  return request;
}

// Starts at 1 to leave out the program's name. Qt has removed nothing yet, so its options are
// still in this list.
EditorRequest ReadRawArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return ReadEditorArguments(arguments);
}

QString EditorHelp() {
  QString help = QStringLiteral("Usage: ") + EditorUsage() +
                 QStringLiteral(
                     "\n\n"
                     "Edits the strengths of the five teams stored in an NES ROM image: pick a team, change its\n"
                     "values (0 to 255) and save; exactly those 20 bytes are written back in place.\n"
                     "\n"
                     "Options:\n");
  // The widest joined names set the column: "-h, --help" has 10 characters, so names are padded to
  // 13 and, after the indent of 2, each description starts 15 characters in.
  qsizetype column = 0;
  for (const EditorArgument& argument : EditorArguments())
    column = std::max(column, argument.names.join(QStringLiteral(", ")).size());
  for (const EditorArgument& argument : EditorArguments())
    help += QStringLiteral("  ") + argument.names.join(QStringLiteral(", ")).leftJustified(column + 3) +
            argument.description + QLatin1Char('\n');
#ifdef Q_OS_WIN
  // The Windows build has Windows' own platform alone, and no manual pages.
  help += QStringLiteral(
      "\n"
      "Qt's own options work too, such as -style fusion.\n"
      "A ROM can also be dropped onto the window. For scripts, see zelvano-teams --help.\n"
      "\n"
      "Example, in the program's folder: saving writes into the ROM itself, so copy the demo ROM\n"
      "before editing it:\n");
#else
  help += QStringLiteral(
      "\n"
      "Qt's own options work too, such as -platform offscreen or -style fusion.\n"
      "A ROM can also be dropped onto the window. For scripts, see zelvano-teams(1).\n"
      "\n"
      "Example: saving writes into the ROM itself, so copy the demo ROM before editing it:\n");
#endif
  for (const QString& line : EditorExample()) help += QStringLiteral("  ") + line + QLatin1Char('\n');
  return help;
}

QString EditorVersion() { return QStringLiteral("zelvano_editor " ZELVANO_VERSION); }

}  // namespace zelvano
