#include "editor/main_form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <gtest/gtest.h>

#include "editor/combo_box_accessible.h"
#include "editor/interface_font.h"
#include "editor/portrait_image.h"
#include "editor/spin_field.h"
#include "core/team_table.h"

namespace zelvano {
namespace {

// The window's control names, as the form description gives them.
std::string FieldName(int k) { return "CharacteristicsEdit" + std::to_string(k); }
std::string ImageName(int member) { return "TeamMemberImg" + std::to_string(member); }

// One row of the layout table. `kind` must equal Qt's full class name, so a derived class does not
// pass for its base; `parent` is an object name, and `geometry` is relative to that parent, not to
// the window.
struct Control {
  std::string name;
  const char* kind;
  const char* parent;
  QRect geometry;
  const char* text;  // caption, title or text; nullptr where there is none
};

// Every control of the window, as it must be laid out.
std::vector<Control> ExpectedControls() {
  std::vector<Control> controls = {
      {"CharactersGroupBox", "QGroupBox", "TMainForm", {8, 8, 265, 225}, "Characters"},
      {"HPLabel", "QLabel", "CharactersGroupBox", {40, 16, 15, 13}, "HP"},
      {"SPEEDLabel", "QLabel", "CharactersGroupBox", {96, 16, 36, 13}, "SPEED"},
      {"POWERLabel", "QLabel", "CharactersGroupBox", {152, 16, 41, 13}, "POWER"},
      {"DEFENSELabel", "QLabel", "CharactersGroupBox", {208, 16, 50, 13}, "DEFENSE"},
      {"ActionsGroupBox", "QGroupBox", "TMainForm", {8, 248, 265, 97}, "Actions"},
      {"TeamLabel", "QLabel", "ActionsGroupBox", {8, 16, 63, 13}, "Select Team:"},
      {"LoadRomButton", "QPushButton", "ActionsGroupBox", {6, 64, 75, 25}, "Load Rom"},
      {"SaveCurrentButton", "QPushButton", "ActionsGroupBox", {182, 64, 75, 25}, "Save Current"},
      {"TeamSelect", "QComboBox", "ActionsGroupBox", {8, 36, 249, 21}, "Nekketsu"},
  };
  // The steps are uneven, so no single spacing gives these values: 40 pixels between the first
  // four pictures, then 42. The field rows below end with a step of 43.
  const int imageTops[] = {24, 64, 104, 144, 186};
  for (int m = 1; m <= kMembersPerTeam; ++m)
    controls.push_back(
        {ImageName(m), "zelvano::PortraitImage", "CharactersGroupBox", {8, imageTops[m - 1], 26, 31}, nullptr});
  const int columns[] = {40, 96, 152, 208};
  const int rows[] = {32, 72, 112, 152, 195};
  // Characteristics count from 0 and members from 1, hence the - 1 on the row alone. Position 11,
  // member 3's POWER, takes columns[2] and rows[2]: a field at (152, 112), in line with the POWER
  // label.
  for (int k = 1; k <= kTeamRecordSize; ++k)
    controls.push_back({FieldName(k),
                        "zelvano::SpinField",
                        "CharactersGroupBox",
                        {columns[CharacteristicOfPosition(k)], rows[MemberOfPosition(k) - 1], 49, 22},
                        "0"});
  return controls;
}

// Tries one class after another, as Qt has no text getter common to them all. A combo box gives
// its current item only; a control of no listed class gives a null string.
QString TextOf(const QWidget& widget) {
  if (auto* box = qobject_cast<const QGroupBox*>(&widget)) return box->title();
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (auto* list = qobject_cast<const QComboBox*>(&widget)) return list->currentText();
  if (auto* field = qobject_cast<const SpinField*>(&widget)) return field->text();
  return {};
}

class MainFormTest : public ::testing::Test {
protected:
  // Without an active window there is no focus widget to send keys to. If the ASSERT fails,
  // GoogleTest skips the test body instead of letting it run without focus.
  void SetUp() override {
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
  // Searches the whole tree below the window, so group boxes need not be named. Gives nullptr if
  // no control has both this name and type T.
  template <typename T = QWidget>
  T* Find(const std::string& name) {
    return form_.findChild<T*>(QString::fromStdString(name));
  }

  TMainForm form_;
};

TEST_F(MainFormTest, EveryControlHasItsNameKindParentPlaceAndText) {
  for (const Control& expected : ExpectedControls()) {
    SCOPED_TRACE(expected.name);
    QWidget* control = Find(expected.name);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), expected.kind);
    EXPECT_EQ(control->parentWidget()->objectName().toStdString(), expected.parent);
    EXPECT_EQ(control->geometry(), expected.geometry);
    if (expected.text != nullptr) {
      EXPECT_EQ(TextOf(*control).toStdString(), expected.text);
    }
  }
}

TEST_F(MainFormTest, WindowIsFixedCentredAndTitled) {
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Zelvano Editor"));
  // The size is the group boxes plus a margin of 8: 8 + 265 + 8 = 281 wide, 248 + 97 + 8 = 353
  // high. Equal minimum and maximum sizes then prevent resizing.
  EXPECT_EQ(form_.size(), QSize(281, 353));
  EXPECT_EQ(form_.minimumSize(), form_.maximumSize());
  EXPECT_TRUE(form_.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form_.windowFlags() & Qt::WindowMaximizeButtonHint);
  const QRect screen = form_.screen()->availableGeometry();
  EXPECT_LE((form_.geometry().center() - screen.center()).manhattanLength(), 4);  // rounding only
}

TEST_F(MainFormTest, StartsWithOnlyLoadRomUsable) {
  auto* load = Find<QPushButton>("LoadRomButton");
  EXPECT_TRUE(load->isEnabled());
  EXPECT_FALSE(Find("SaveCurrentButton")->isEnabled());
  EXPECT_FALSE(Find("TeamSelect")->isEnabled());
  for (int k = 1; k <= kTeamRecordSize; ++k) EXPECT_FALSE(form_.CharacteristicsEdit(k)->isEnabled()) << k;
  for (int m = 1; m <= kMembersPerTeam; ++m) EXPECT_TRUE(form_.TeamMemberImg(m)->pixmap().isNull()) << m;

  // Tab goes round and round the one control that can take the focus.
  load->setFocus();
  // 30 presses outnumber the 20 fields, two buttons and one list, so any other control that still
  // took the focus would be reached. Each press goes to the current focus widget, so the first
  // stray ends the test.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), load) << "after " << i + 1 << " tabs";
  }
}

TEST_F(MainFormTest, TeamListOffersTheFiveTeamsToPickOnly) {
  auto* list = Find<QComboBox>("TeamSelect");
  ASSERT_EQ(list->count(), kTeamCount);
  for (int team = 0; team < kTeamCount; ++team) EXPECT_EQ(list->itemText(team).toStdString(), kTeamNames[team]);
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_FALSE(list->isEditable());
}

TEST_F(MainFormTest, FieldsRangeFromZeroTo255) {
  for (int k = 1; k <= kTeamRecordSize; ++k) {
    EXPECT_EQ(form_.CharacteristicsEdit(k)->minimum(), 0) << k;
    EXPECT_EQ(form_.CharacteristicsEdit(k)->maximum(), 255) << k;
  }
}

TEST_F(MainFormTest, TabOrderRunsThroughTheGridThenTheActions) {
  // Tab passes over disabled controls, and a new window starts with all of these disabled; Load
  // Rom is enabled already.
  for (int k = 1; k <= kTeamRecordSize; ++k) form_.CharacteristicsEdit(k)->setEnabled(true);
  Find("SaveCurrentButton")->setEnabled(true);
  Find("TeamSelect")->setEnabled(true);
  std::vector<std::string> expected;
  // Focus starts on field 1, so the walk expects fields 2 to 20, both buttons, the list, and field
  // 1 again: 23 presses, the last showing that the chain closes.
  for (int k = 2; k <= kTeamRecordSize; ++k) expected.push_back(FieldName(k));
  expected.insert(expected.end(), {"LoadRomButton", "SaveCurrentButton", "TeamSelect", "CharacteristicsEdit1"});

  form_.CharacteristicsEdit(1)->setFocus();
  for (const std::string& next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // A spin field's inner line edit holds the focus on its behalf.
    if (focus != nullptr && focus->parentWidget() && qobject_cast<SpinField*>(focus->parentWidget()))
      focus = focus->parentWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), next);
  }
}

// On Windows too: GDI's 8-point MS Sans Serif is the 13-pixel strike the layout is made for.
TEST_F(MainFormTest, CaptionsFitTheirLabels) {
  for (const char* name : {"HPLabel", "SPEEDLabel", "POWERLabel", "DEFENSELabel", "TeamLabel"}) {
    auto* label = Find<QLabel>(name);
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << name;
    EXPECT_LE(metrics.height(), label->height()) << name;
  }
}

TEST_F(MainFormTest, ControlsSayWhatTheyAreToScreenReaders) {
  // Positions run through a member's four characteristics before the next member: 11 = 2 * 4 + 3
  // is the third one of member 3, and 20 is the last one of member 5.
  EXPECT_EQ(form_.CharacteristicsEdit(11)->accessibleName(), QStringLiteral("Member 3 POWER"));
  EXPECT_EQ(form_.CharacteristicsEdit(11)->toolTip(), QStringLiteral("Member 3 POWER"));
  EXPECT_EQ(form_.CharacteristicsEdit(20)->accessibleName(), QStringLiteral("Member 5 DEFENSE"));
  EXPECT_EQ(form_.TeamMemberImg(3)->accessibleName(), QStringLiteral("Member 3 portrait"));
  EXPECT_EQ(Find("TeamSelect")->accessibleName(), QStringLiteral("Select Team"));
}

// 8 point at 96 dpi: the 13-pixel strike (11 pixels of character height), in which "Save
// Current" is 62 pixels wide, as a plain program's 8-point MS Sans Serif is on Windows. The next
// strike, 16 pixels tall, is what Windows' 10 point gives.
TEST_F(MainFormTest, DrawsItsFaceFromThe13PixelStrike) {
  const QFontMetrics metrics(InterfaceFont(1.0));
  EXPECT_EQ(metrics.height(), 13);
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("Save Current")), 62);
}

// What a screen reader is handed for the team list: its name, not its current item, and the
// caption as its label, which carries no accelerator.
TEST_F(MainFormTest, TheTeamListIsAnnouncedByItsNameAndLabelledByItsCaption) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Find("TeamSelect"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::ComboBox);
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Select Team");
  EXPECT_EQ(list->text(QAccessible::Value).toStdString(), "Nekketsu");
  {
    // No ROM is open, so the window would report the read of the team it switches to.
    const QSignalBlocker quiet(Find<QComboBox>("TeamSelect"));
    Find<QComboBox>("TeamSelect")->setCurrentIndex(2);
  }
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Select Team");
  EXPECT_EQ(list->text(QAccessible::Value).toStdString(), "Reihou");
  ASSERT_EQ(list->childCount(), 1);
  EXPECT_EQ(list->child(0)->object(), Find<QComboBox>("TeamSelect")->view());

  // Qt also gives the group box's title as a label; the caption must be among them.
  QAccessibleInterface* caption = nullptr;
  for (const auto& [label, relation] : list->relations(QAccessible::Label))
    if (label->object() == Find("TeamLabel")) caption = label;
  ASSERT_NE(caption, nullptr) << "the caption does not label the team list";
  EXPECT_EQ(caption->text(QAccessible::Name).toStdString(), "Select Team:");
  // An & in the caption would turn into a shortcut here; it would also show in text() below, which
  // returns the string as it was set.
  EXPECT_TRUE(caption->text(QAccessible::Accelerator).isEmpty());
  EXPECT_EQ(Find<QLabel>("TeamLabel")->text(), QStringLiteral("Select Team:"));
}

// A list given no name is announced as Qt announces it: on Linux by its current item; on
// Windows by its name or its label's text, which it has neither of.
TEST_F(MainFormTest, AListWithoutANameIsAnnouncedAsQtAnnouncesIt) {
  // A child of form_, yet on the stack: it is destroyed before the fixture's window and leaves its
  // parent's list then, so it is not deleted twice.
  QComboBox other(&form_);
  other.addItems({QStringLiteral("first"), QStringLiteral("second")});
  other.setCurrentIndex(1);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&other);
  ASSERT_NE(list, nullptr);
#ifdef _WIN32
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "");
#else
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "second");
#endif
  EXPECT_EQ(list->text(QAccessible::Value).toStdString(), "second");
}

// A named list's current item is its popup list's one selected item from the start, after each
// change and after an Escape left another highlighted; where Qt names a list by its current item
// (Linux), a named one offers that item as its text instead.
TEST_F(MainFormTest, AListsCurrentItemIsItsSelectedItemAtAllTimes) {
  QComboBox box(&form_);
  box.addItems({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
  box.setAccessibleName(QStringLiteral("Pick"));
  ExposeCurrentItem(&box);
  // The popup list is made only when something asks for it: a screen reader, through the box.
  EXPECT_EQ(box.findChild<QAbstractItemView*>(), nullptr);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&box);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->child(0), nullptr);
  const auto selected = [&] {
    std::vector<int> rows;
    for (const QModelIndex& index : box.view()->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    return rows;
  };
  QTRY_COMPARE(selected(), std::vector<int>{0});
  box.setCurrentIndex(2);
  EXPECT_EQ(selected(), std::vector<int>{2});

  box.showPopup();
  box.view()->setCurrentIndex(box.model()->index(1, 0));
  EXPECT_EQ(selected(), std::vector<int>{1});
  QTest::keyClick(box.view(), Qt::Key_Escape);
  QTRY_COMPARE(selected(), std::vector<int>{2});
  EXPECT_EQ(box.currentIndex(), 2);

  EXPECT_EQ(list->text(QAccessible::Value).toStdString(), "third");
#ifdef _WIN32
  EXPECT_EQ(list->textInterface(), nullptr);
#else
  ASSERT_NE(list->textInterface(), nullptr);
  EXPECT_EQ(list->textInterface()->text(0, list->textInterface()->characterCount()).toStdString(), "third");
  EXPECT_FALSE(list->state().expanded);
  EXPECT_TRUE(list->state().expandable);
  // A list without a name is named by its item, and needs no text besides.
  box.setAccessibleName(QString());
  EXPECT_EQ(list->textInterface(), nullptr);
#endif
}

TEST_F(MainFormTest, UsesTheBundledInterfaceFont) {
  // QFontInfo tells which font was really matched, font() only which was asked for, so the second
  // check alone could pass with the face not loaded.
  EXPECT_EQ(QFontInfo(form_.font()).family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form_.font(), InterfaceFont(1.0)) << "the form description and InterfaceFont(1.0) disagree";
}

// The window lends the application its font while it is made; dialogs and error boxes keep the
// application's own.
TEST_F(MainFormTest, LeavesTheApplicationsFontAsItWas) {
  // The fixture's form_ exists already, so `before` could itself hold a font left behind by that
  // first window; the family check below rules that out.
  const QFont before = QApplication::font();
  TMainForm another;
  EXPECT_EQ(QApplication::font(), before);
  EXPECT_NE(QApplication::font().family(), QStringLiteral("MS Sans Serif"));
  for (int k = 1; k <= kTeamRecordSize; ++k) EXPECT_EQ(another.CharacteristicsEdit(k)->font(), InterfaceFont(1.0)) << k;
}

}  // namespace
}  // namespace zelvano
