#include "command_line.h"

#include <cstring>

#include "zelvano_version.h"

namespace zelvano {

namespace {

std::optional<EditorRequest::Kind> AskedFor(const QString& argument) {
  if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) return EditorRequest::Kind::Help;
  if (argument == QLatin1String("--version")) return EditorRequest::Kind::Version;
  return std::nullopt;
}

}  // namespace

EditorRequest ReadEditorArguments(const QStringList& arguments) {
  EditorRequest request;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      if (const auto kind = AskedFor(argument)) return {*kind, {}, {}};
      return {EditorRequest::Kind::Usage, {}, QStringLiteral("unknown option '%1'").arg(argument)};
    }
    if (!request.rom.isEmpty())
      return {EditorRequest::Kind::Usage, {}, QStringLiteral("one ROM at a time ('%1' is a second)").arg(argument)};
    request.rom = argument;
  }
  return request;
}

std::optional<EditorRequest> EarlyRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (const auto kind = AskedFor(QString::fromLocal8Bit(argv[i]))) return EditorRequest{*kind, {}, {}};
  }
  return std::nullopt;
}

QString EditorHelp() {
  return QStringLiteral(
      "Usage: zelvano_editor [ROM]\n"
      "\n"
      "Edits the strengths of the five teams stored in an NES ROM image: pick a team, change its\n"
      "values (0 to 255) and save; exactly those 20 bytes are written back in place.\n"
      "\n"
      "  ROM          open this .nes file at once, as if chosen with Load Rom\n"
      "  -h, --help   print this help and exit\n"
      "  --version    print the version and exit\n"
      "\n"
      "Qt's own options work too, such as -platform offscreen or -style fusion.\n"
      "A ROM can also be dropped onto the window. For scripts, see zelvano-teams(1).\n");
}

QString EditorVersion() { return QStringLiteral("zelvano_editor " ZELVANO_VERSION); }

}  // namespace zelvano
