#include <memory>

#include "editor_application.h"
#include "main_form.h"
#include "team_record_io.h"

int main(int argc, char* argv[]) {
  zelvano::EditorApplication application(argc, argv);

  // The first window created is the main one; closing it ends the loop.
  auto MainForm = std::make_unique<zelvano::TMainForm>();
  MainForm->show();
  const int exitCode = application.exec();

  MainForm.reset();
  zelvano::RomFileName.clear();
  return exitCode;
}
