// The main of every GUI test program: one QApplication for all tests, on the headless platform
// (offscreen; minimal on Windows) unless the caller chose another.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", ZELVANO_HEADLESS_PLATFORM);
  ::testing::InitGoogleTest(&argc, argv);
  // The tests drive Qt's own dialog; on a desktop platform Windows' own is tested apart.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
