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

// One of the editor's own arguments, as its parser, its help and its manual page take it.
struct EditorArgument {
  QStringList names;         // "-h" and "--help"; for the ROM, the name it is shown by
  EditorRequest::Kind asks;  // Help or Version; Run for the ROM
  QString description;       // "open this .nes file at once, as if chosen with Load Rom"
};

// The editor's own arguments, in the order its help lists them.
QList<EditorArgument> EditorArguments();

// "zelvano_editor [ROM]".
QString EditorUsage();

// The example the help gives: the demo ROM copied, then the copy opened.
QStringList EditorExample();

// Reads the arguments after the program's name.
EditorRequest ReadEditorArguments(const QStringList& arguments);

// Reads main's own argc and argv, before Qt starts.
EditorRequest ReadRawArguments(int argc, char** argv);

// The help text, ending in a newline.
QString EditorHelp();

// "zelvano_editor 1.0".
QString EditorVersion();

}  // namespace zelvano
