// The editor's start-up as the program does it, ending at the window's first paint.

#include "app/editor_application.h"
#include "editor/main_form.h"
#include "quit_at_first_paint.h"

int main(int argc, char* argv[]) {
  zelvano::EditorApplication application(argc, argv);
  zelvano::TMainForm form;
  QuitAtFirstPaint quit;
  form.installEventFilter(&quit);
  form.show();
  return application.exec();
}
