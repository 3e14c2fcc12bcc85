// The first team switch after start-up, in a fresh program: whatever the first portraits load
// (image readers, plugins) is paid here. Prints the time of that switch, in milliseconds.

#include <QComboBox>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>

#include "app/editor_application.h"
#include "editor/main_form.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  zelvano::EditorApplication application(argc, argv);
  zelvano::TMainForm form;
  form.AdoptRomFile(QCoreApplication::applicationDirPath() + QStringLiteral("/demo.nes"));
  form.show();
  auto* list = form.findChild<QComboBox*>(QStringLiteral("TeamSelect"));
  list->blockSignals(true);
  list->setCurrentIndex(1);
  list->blockSignals(false);
  const auto start = std::chrono::steady_clock::now();
  form.TeamSelectSelect();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", took.count());
  return 0;
}
