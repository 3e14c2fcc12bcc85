/*
 * Drives a SpinField with key, mouse and focus events in a shown window and checks the text it
 * ends up holding. The fixture gives the field the range 0 to 255 and the focus, so each test
 * starts with the field being edited. Text arrives in three ways that are treated differently:
 * single keys are filtered, while setText and pasting let other characters in. Leaving the field
 * or stepping it then applies the range. Two tables list the cases for those last two, and each
 * row becomes a test of its own.
 */
#include "editor/spin_field.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/named_row.h"

namespace zelvano {
namespace {

using testing::PrintTo;

// A field and a button in an active window, as in the editor.
class SpinFieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(field_ = new SpinField);
    layout->addWidget(button_ = new QPushButton(QStringLiteral("Save")));
    // With StrongFocus a mouse press moves the focus to the button, which is what makes the field
    // lose it in the click test.
    button_->setFocusPolicy(Qt::StrongFocus);
    field_->setMinimum(0);
    field_->setMaximum(255);
    window_.show();
    window_.activateWindow();
    // Qt gives keyboard focus only within an active window, so without this wait the hasFocus
    // check below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    field_->setFocus();
    ASSERT_TRUE(field_->hasFocus());
  }

  // Clears the field first so that only the new keys count. The characters go in as key events and
  // so pass the field's key filter, which setText does not.
  void Type(const QString& text) {
    field_->setText(QString());
    QTest::keyClicks(field_, text);
  }

  QWidget window_;
  // Adding both widgets to the layout makes them children of window_, which deletes them; the
  // fixture must not.
  SpinField* field_ = nullptr;
  QPushButton* button_ = nullptr;
};

TEST_F(SpinFieldTest, ClickingAButtonClampsBeforeItsHandlerRuns) {
  QString seenByHandler;
  QObject::connect(button_, &QPushButton::clicked, [&] { seenByHandler = field_->text(); });
  Type(QStringLiteral("300"));
  ASSERT_EQ(field_->text(), QStringLiteral("300"));  // typing above the maximum is allowed
  // The press takes the focus and the release emits clicked, so 300 has already become 255 when
  // the handler reads it.
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_EQ(seenByHandler, QStringLiteral("255"));
}

struct FocusOutCase {
  const char* name;
  const char* typed;
  const char* shown;
};

class SpinFieldFocusOut : public SpinFieldTest, public ::testing::WithParamInterface<FocusOutCase> {};

TEST_P(SpinFieldFocusOut, ClampsNumbersAndLeavesOtherTexts) {
  // Set directly, because letters and the dollar sign would be refused as keys.
  field_->setText(QString::fromUtf8(GetParam().typed));
  button_->setFocus();
  EXPECT_EQ(field_->text().toStdString(), GetParam().shown);
}

// A dollar sign marks hexadecimal: $1ff is 511, so it is replaced by 255 in decimal, while $ff is
// exactly 255 and keeps its spelling. Names must be unique and alphanumeric, as they become test
// names.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinFieldFocusOut,
    ::testing::Values(FocusOutCase{"AboveMaximum", "300", "255"}, FocusOutCase{"BelowMinimum", "-4", "0"},
                      FocusOutCase{"HexAboveMaximum", "$1ff", "255"}, FocusOutCase{"InRange", "12", "12"},
                      FocusOutCase{"InRangeKeepsItsForm", "007", "007"},
                      FocusOutCase{"InRangeHexKeepsItsForm", "$ff", "$ff"}, FocusOutCase{"Word", "hello", "hello"},
                      FocusOutCase{"Empty", "", ""}, FocusOutCase{"LoneMinus", "-", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  const char* before;
  Qt::Key key;
  const char* after;
};

class SpinFieldStep : public SpinFieldTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SpinFieldStep, AddsOrSubtractsOneWithinTheRange) {
  field_->setText(QString::fromUtf8(GetParam().before));
  QTest::keyClick(field_, GetParam().key);
  EXPECT_EQ(field_->text().toStdString(), GetParam().after);
}

// The step is added first and the sum then limited: 300 + 1 gives 255, and empty text counts as 0,
// so 0 - 1 gives 0. The result is written in decimal, so $10, which is 16, steps down to 15.
INSTANTIATE_TEST_SUITE_P(Table, SpinFieldStep,
                         ::testing::Values(StepCase{"UpFromNumber", "41", Qt::Key_Up, "42"},
                                           StepCase{"DownFromNumber", "41", Qt::Key_Down, "40"},
                                           StepCase{"UpOnWordCountsItAsZero", "abc", Qt::Key_Up, "1"},
                                           StepCase{"DownOnEmptyStaysAtZero", "", Qt::Key_Down, "0"},
                                           StepCase{"UpAtMaximumStays", "255", Qt::Key_Up, "255"},
                                           StepCase{"UpAboveMaximumClamps", "300", Qt::Key_Up, "255"},
                                           StepCase{"DownFromHex", "$10", Qt::Key_Down, "15"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinFieldTest, ArrowButtonsStepToo) {
  field_->setText(QStringLiteral("7"));
  field_->stepBy(1);
  EXPECT_EQ(field_->text(), QStringLiteral("8"));
  // 8 - 9 is -1, which is held at the minimum.
  field_->stepBy(-9);
  EXPECT_EQ(field_->text(), QStringLiteral("0"));
}

TEST_F(SpinFieldTest, RefusedKeysBeepAndChangeNothing) {
  QSignalSpy refused(field_, &SpinField::keyRefused);
  Type(QStringLiteral("12"));
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Dollar, Qt::Key_Return, Qt::Key_Enter})
    QTest::keyClick(field_, key);
  // The two digits from Type emit nothing, so the count is the five keys of the loop.
  EXPECT_EQ(refused.count(), 5);
  EXPECT_EQ(field_->text(), QStringLiteral("12"));
}

TEST_F(SpinFieldTest, DigitsSignsAndEditingKeysAreTaken) {
  QSignalSpy refused(field_, &SpinField::keyRefused);
  // Signs are accepted wherever they stand, even when the text is no number.
  Type(QStringLiteral("+-19"));
  QTest::keyClick(field_, Qt::Key_Backspace);
  EXPECT_EQ(field_->text(), QStringLiteral("+-1"));
  EXPECT_EQ(refused.count(), 0);
}

// The locale's decimal separator may be typed; the field still holds whole numbers only, so a
// text with one stays as typed when the field is left (and Save refuses it).
TEST_F(SpinFieldTest, TakesTheLocalesDecimalSeparatorAndRefusesTheOther) {
  struct Case {
    QLocale::Language language;
    Qt::Key separator;
    Qt::Key other;
    const char* shown;
  };
  const QLocale before;
  for (const Case& locale : {Case{QLocale::English, Qt::Key_Period, Qt::Key_Comma, "1.5"},
                             Case{QLocale::German, Qt::Key_Comma, Qt::Key_Period, "1,5"}}) {
    SCOPED_TRACE(locale.shown);
    // The field already exists from SetUp, so it has to consult the default locale when a key
    // arrives.
    QLocale::setDefault(QLocale(locale.language));
    // A new spy each round starts again from zero, so one refusal is expected per locale.
    QSignalSpy refused(field_, &SpinField::keyRefused);
    Type(QStringLiteral("1"));
    QTest::keyClick(field_, locale.other);
    QTest::keyClick(field_, locale.separator);
    QTest::keyClick(field_, Qt::Key_5);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(field_->text().toStdString(), locale.shown);
    button_->setFocus();
    EXPECT_EQ(field_->text().toStdString(), locale.shown);
    // The next round needs the focus back here, or focusing the button would cause no focus-out.
    field_->setFocus();
  }
  // The default locale is shared by the whole process. The loop uses only EXPECT checks, since a
  // failing ASSERT would return before this line.
  QLocale::setDefault(before);
}

TEST_F(SpinFieldTest, PastingLetsAnyTextIn) {
  QApplication::clipboard()->setText(QStringLiteral("$ff or so"));
  field_->setText(QString());
  // The pasted text holds a dollar sign, letters and spaces, all refused when typed singly.
  QTest::keyClick(field_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field_->text(), QStringLiteral("$ff or so"));
}

}  // namespace
}  // namespace zelvano
