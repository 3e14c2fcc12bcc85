/*
 * Checks that an exception thrown in a widget's handler ends as one message box. QTest clicks
 * buttons whose handlers are wrapped by Guarded, ErrorBoxCatcher records the boxes, and the tests
 * then read those records. One test throws from an event handler that has no such wrapper.
 */
#include "guard/error_box.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "guard/application_title.h"
#include "support/error_box_catcher.h"
#include "guard/failure_guard.h"
#include "host/rom_io_error.h"

namespace zelvano {
namespace {

using testing::ErrorBoxCatcher;

// A window whose handlers fail or count, wired as the editor wires its own.
class Handlers : public QWidget {
public:
  Handlers() {
    // The buttons are members as well as children: they are destroyed before the QWidget base, so
    // they leave its child list before it would delete them.
    failing.setParent(this);
    counting.setParent(this);
    grabbing.setParent(this);
    connect(&failing, &QPushButton::clicked, this, Guarded(this, &Handlers::Fail));
    connect(&counting, &QPushButton::clicked, this, Guarded(this, &Handlers::Count));
    connect(&grabbing, &QPushButton::clicked, this, Guarded(this, &Handlers::GrabThenFail));
  }
  void Fail() { throw RomIoError::Known(RomIoError::kFileNotFound); }
  void Count() { ++count; }
  void GrabThenFail() {
    grabMouse();
    // Noted before the throw, because the grab is expected to be gone when the test looks.
    grabbed = QWidget::mouseGrabber() == this;
    throw std::runtime_error("Gone.");
  }

  QPushButton failing, counting, grabbing;
  int count = 0;
  bool grabbed = false;
};

class ErrorBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  Handlers window_;
  ErrorBoxCatcher boxes_;
};

TEST_F(ErrorBoxTest, HandlerFailureShowsOneStopBoxAndTheNextClickWorks) {
  QTest::mouseClick(&window_.failing, Qt::LeftButton);
  // Stops the test here on failure, since front() on an empty list is undefined.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  const auto& box = boxes_.boxes().front();
  EXPECT_EQ(box.text, "File not found.");
  EXPECT_EQ(box.caption, ApplicationTitle().toStdString());
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, 1);

  QTest::mouseClick(&window_.counting, Qt::LeftButton);
  EXPECT_EQ(window_.count, 1);
  // A second round shows the first was no one-off: count goes from 1 to 2 and the boxes from one
  // to two.
  QTest::mouseClick(&window_.failing, Qt::LeftButton);
  QTest::mouseClick(&window_.counting, Qt::LeftButton);
  EXPECT_EQ(window_.count, 2);
  EXPECT_EQ(boxes_.boxes().size(), 2u);
}

TEST_F(ErrorBoxTest, MouseGrabIsReleasedBeforeTheBox) {
  QTest::mouseClick(&window_.grabbing, Qt::LeftButton);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes().front().text, "Gone.");
  EXPECT_TRUE(window_.grabbed) << "the handler's grab did not take, so this shows nothing";
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// An event handler that forgot its guard still reaches the box through the application object.
class FailingOnKey : public QWidget {
protected:
  void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("Key failed"); }
};

TEST_F(ErrorBoxTest, UnguardedEventFailureStillReachesTheBox) {
  FailingOnKey widget;
  widget.show();
  QTest::keyClick(&widget, Qt::Key_A);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  // The thrown text has no full stop and the box shows one; "Gone.", which already ends in one,
  // gets no second.
  EXPECT_EQ(boxes_.boxes().front().text, "Key failed.");
}

}  // namespace
}  // namespace zelvano
