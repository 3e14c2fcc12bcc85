#include "app/editor_application.h"

#include <QEvent>
#include <QIcon>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include "guard/failure_guard.h"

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

// Watches every event until a window's first paint, then gives the icon once the event loop is
// back, and goes.
class IconAfterFirstPaint : public QObject {
public:
  IconAfterFirstPaint(QApplication& application, const QString& name) : QObject(&application), name_(name) {
    application.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        QApplication::setWindowIcon(QIcon::fromTheme(name_));
        deleteLater();
      });
    }
    return false;
  }

private:
  QString name_;
};

}  // namespace

void SetWindowIconAfterFirstPaint(QApplication& application, const QString& name) {
  new IconAfterFirstPaint(application, name);
}

EditorApplication::EditorApplication(int& argc, char** argv) : EditorApplication(argc, argv, StyleAsked(argc, argv)) {}

EditorApplication::EditorApplication(int& argc, char** argv, bool styleAsked) : QApplication(argc, argv) {
  // The classic Windows look, built into Qt: it draws frames without pixmaps, so start-up loads
  // no image plugin. A style asked for with -style or QT_STYLE_OVERRIDE still wins.
  if (!styleAsked) setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  // Docks and task bars match the window to its desktop entry and show the installed icon.
  setDesktopFileName(QStringLiteral("org.zelvano.editor"));
  SetWindowIconAfterFirstPaint(*this, desktopFileName());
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
