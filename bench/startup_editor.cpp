// The editor's start-up as the program does it, ending at the window's first paint.

#include "editor_application.h"
#include "main_form.h"
#include "quit_at_first_paint.h"

int main(int argc, char* argv[]) {
  zelvano::EditorApplication application(argc, argv);
  zelvano::TMainForm form;
  QuitAtFirstPaint quit;
  form.installEventFilter(&quit);
  form.show();
  return application.exec();
}
