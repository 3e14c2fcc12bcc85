#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelvano {

// What the editor's own arguments ask for, once Qt has taken its options (-platform, -style ...).
struct EditorRequest {
  enum class Kind { Run, Help, Version, Usage } kind = Kind::Run;
  QString rom;      // Run: the ROM to open at once, or empty
  QString problem;  // Usage: what was wrong
};

// Reads the arguments after the program's name.
EditorRequest ReadEditorArguments(const QStringList& arguments);

// True when the raw arguments ask for --help or --version, which need no display at all.
std::optional<EditorRequest> EarlyRequest(int argc, char** argv);

// The help text, ending in a newline.
QString EditorHelp();

// "zelvano_editor 1.0".
QString EditorVersion();

}  // namespace zelvano
