#pragma once

#include <QString>
#include <QStringList>

namespace zelvano {

// What the editor's own arguments ask for; Qt's options (-platform, -style ...) are passed over.
struct EditorRequest {
  enum class Kind { Run, Help, Version, Usage } kind = Kind::Run;
  QString rom;      // Run: the ROM to open at once, or empty
  QString problem;  // Usage: what was wrong
};

// Reads the arguments after the program's name.
EditorRequest ReadEditorArguments(const QStringList& arguments);

// Reads main's own argc and argv, before Qt starts.
EditorRequest ReadRawArguments(int argc, char** argv);

// The help text, ending in a newline.
QString EditorHelp();

// "zelvano_editor 1.0".
QString EditorVersion();

}  // namespace zelvano
