// The floor of any Qt program with text: a bare window of the editor's size with one label.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "quit_at_first_paint.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(281, 353);
  QLabel label(QStringLiteral("Zelvano Editor"), &window);
  QuitAtFirstPaint quit;
  window.installEventFilter(&quit);
  window.show();
  return application.exec();
}
