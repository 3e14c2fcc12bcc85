#pragma once

#include <QApplication>

namespace zelvano {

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
