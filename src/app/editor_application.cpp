#include "editor_application.h"

#include "failure_guard.h"

namespace zelvano {

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentFailure();
    return false;
  }
}

}  // namespace zelvano
