#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/editor_application.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

// An icon theme of one icon, in a temporary folder, as the icon search path while it lives.
class OneIconTheme {
public:
  explicit OneIconTheme(const QString& name) {
    const QString theme = QString::fromStdString(folder_ / "hicolor");
    QDir().mkpath(theme + QStringLiteral("/48x48/apps"));
    QFile index(theme + QStringLiteral("/index.theme"));
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(theme + QStringLiteral("/48x48/apps/") + name + QStringLiteral(".png")));
    QIcon::setThemeSearchPaths({QString::fromStdString(folder_.path().string())});
    QIcon::setThemeName(QStringLiteral("hicolor"));
  }
  ~OneIconTheme() {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(themeName_);
    QApplication::setWindowIcon(QIcon());
  }

private:
  const QStringList searchPaths_ = QIcon::themeSearchPaths();
  const QString themeName_ = QIcon::themeName();
  testing::TempFolder folder_;
};

// The icon theme is not read before a window is up: the program's icon comes once a window has
// painted, and the window shows it then.
TEST(WindowIcon, ComesFromTheThemeOnceAWindowHasPainted) {
  // The application object's own watch may be spent by an earlier test's window; a second one
  // for the same icon stands in for it.
  const QString name = QGuiApplication::desktopFileName();
  ASSERT_EQ(name, QStringLiteral("org.zelvano.editor"));
  OneIconTheme theme(name);
  ASSERT_FALSE(QIcon::fromTheme(name).isNull()) << "the test's theme holds no icon";
  QApplication::setWindowIcon(QIcon());

  SetWindowIconAfterFirstPaint(*qApp, name);
  QCoreApplication::processEvents();
  EXPECT_TRUE(QApplication::windowIcon().isNull()) << "given before any window painted";

  QWidget window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); })) << "no icon after the paint";
  EXPECT_EQ(QApplication::windowIcon().name(), name);
  EXPECT_EQ(window.windowIcon().name(), name);
  EXPECT_EQ(window.windowHandle()->icon().name(), name);
}

}  // namespace
}  // namespace zelvano
