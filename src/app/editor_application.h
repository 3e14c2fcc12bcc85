#pragma once

#include <QApplication>

namespace zelvano {

// Gives `application` the icon `name` from the icon theme once one of its windows has painted.
// Looking an icon up opens the theme's index and cache (and, once installed, the icon's files),
// the costliest step before the window would otherwise be mapped; a desktop shows the icon as
// soon as it is set.
void SetWindowIconAfterFirstPaint(QApplication& application, const QString& name);

// The application object. Handlers report their own failures through RunGuarded; notify() is
// only a last net for a failure from code that forgot to, so that it never ends the program.
class EditorApplication : public QApplication {
public:
  EditorApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

private:
  EditorApplication(int& argc, char** argv, bool styleAsked);
};

}  // namespace zelvano
