// The shell's tests run inside the program's own application object, on the headless platform
// (offscreen; minimal on Windows).

#include <gtest/gtest.h>

#include "app/editor_application.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", ZELVANO_HEADLESS_PLATFORM);
  ::testing::InitGoogleTest(&argc, argv);
  zelvano::EditorApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
