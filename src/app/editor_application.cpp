#include "editor_application.h"

#include <QIcon>
#include <QStyleFactory>

#include "failure_guard.h"

namespace zelvano {

namespace {

// Read before QApplication takes its own options out of the arguments.
bool StyleAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "-style" || argument.startsWith("-style=") || argument == "--style" ||
        argument.startsWith("--style="))
      return true;
  }
  return !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
}

}  // namespace

EditorApplication::EditorApplication(int& argc, char** argv) : EditorApplication(argc, argv, StyleAsked(argc, argv)) {}

EditorApplication::EditorApplication(int& argc, char** argv, bool styleAsked) : QApplication(argc, argv) {
  // The classic Windows look, built into Qt: it draws frames without pixmaps, so start-up loads
  // no image plugin. A style asked for with -style or QT_STYLE_OVERRIDE still wins.
  if (!styleAsked) setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  // Docks and task bars match the window to its desktop entry and show the installed icon.
  setDesktopFileName(QStringLiteral("org.zelvano.editor"));
  setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zelvano.editor")));
}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentFailure();
    return false;
  }
}

}  // namespace zelvano
