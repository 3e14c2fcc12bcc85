// The editor's whole road through the real window, the real dialogs and real files. Each test
// lays out a fresh img/ beside this program (the portraits the build drew), so a test may break
// one portrait without touching the program's own.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "support/error_box_catcher.h"
#include "guard/failure_guard.h"
#include "editor/main_form.h"
#include "support/modal_driver.h"
#include "support/named_row.h"
#include "editor/portrait_image.h"
#include "editor/spin_field.h"
#include "support/system_reason.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ErrorBoxCatcher;
using testing::PrintTo;
using testing::ReadFile;
using testing::TempFolder;
using testing::WhenModal;
using testing::WriteFile;

// Both paths are fixed by the build. The tests only read from them and change copies.
const fs::path kBuiltPortraits = ZELVANO_BUILT_PORTRAITS;
const fs::path kDemoRom = ZELVANO_DEMO_ROM;

// This one folder beside the program serves all tests here, so each has to start from the fresh
// copy that SetUp makes.
fs::path PortraitsHere() { return fs::path(QCoreApplication::applicationDirPath().toStdString()) / "img"; }

// Members are numbered from 1 and must stay below 10, because a single zero is put in front:
// member 3 of "hanazono" is img/hanazono/03.bmp.
std::string PortraitPath(const std::string& team, int member) {
  return (PortraitsHere() / team / ("0" + std::to_string(member) + ".bmp")).string();
}

// Paths as the host writes them (the dialog hands them back with Qt's separators).
QStringList NativePaths(QStringList paths) {
  for (QString& path : paths) path = QDir::toNativeSeparators(path);
  return paths;
}

// QImage's == also compares the pixel format, so both sides are brought to RGB32 before they are
// compared.
QImage Picture(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

// Reads the file with Qt's own loader at the moment of the call, so the expected picture does not
// come from the editor's loading code, and a portrait a test has replaced is compared in its new
// form.
QImage PortraitFile(const std::string& team, int member) {
  return QImage(QString::fromStdString(PortraitPath(team, member))).convertToFormat(QImage::Format_RGB32);
}

// The ROM must hold the whole record, TeamOffset(team) + kTeamRecordSize bytes at least. Tests
// with shortened ROMs therefore take their expected values from demo_.
Bytes RecordIn(const Bytes& rom, int team) {
  const auto at = rom.begin() + TeamOffset(team);
  return Bytes(at, at + kTeamRecordSize);
}

// Gives each test its own window, ROM copy and portraits. The helpers act through the widgets and
// dialogs, and the tests then compare what the window shows, what the file holds and which error
// boxes came up.
class EditorActions : public ::testing::Test {
protected:
  void SetUp() override {
    // An earlier test may have removed or spoiled a portrait, so the old folder goes completely
    // before the copy.
    fs::remove_all(PortraitsHere());
    fs::copy(kBuiltPortraits, PortraitsHere(), fs::copy_options::recursive);
    rom_ = folder_ / "game.nes";
    fs::copy_file(kDemoRom, rom_);
    // Kept as the untouched content, against which later reads of rom_ are compared.
    demo_ = ReadFile(rom_);

    form_ = std::make_unique<TMainForm>();
    form_->show();
    form_->activateWindow();
    // Keys and focus work only in an active window. A failed ASSERT in SetUp keeps the test body
    // from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  // Closes the window while the ROM's folder and the error catcher still exist.
  void TearDown() override { form_.reset(); }

  template <typename T = QWidget>
  T* Find(const char* name) const {
    // Gives null when no child has both this name and this type; callers use the result unchecked,
    // so the names must match those in the form.
    return form_->findChild<T*>(QString::fromLatin1(name));
  }

  // Clicks Load Rom and drives the real dialog: picks `path`, or cancels when it is empty.
  void ClickLoadRom(const std::string& path) {
    // Set once the dialog has been met. It tells a dialog that was handled from a click that
    // opened none.
    bool seen = false;
    WhenModal<QFileDialog>(
        [path](QFileDialog& dialog) {
          if (path.empty()) {
            dialog.reject();
            return;
          }
          // Type the path into the name box, as a user would; the dialog then checks it on Open.
          auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(name, nullptr);
          name->setText(QString::fromStdString(path));
          // QFileDialog makes accept protected, while QDialog has it public. The call is virtual,
          // so the file dialog's own checks still run.
          static_cast<QDialog&>(dialog).accept();
        },
        &seen);
    // The dialog runs inside this click, which returns only after the dialog has closed. The
    // handler must therefore be set up first.
    QTest::mouseClick(Find<QPushButton>("LoadRomButton"), Qt::LeftButton);
    ASSERT_TRUE(seen) << "the open dialog did not come up";
    ReactivateForm();
  }

  // Focus moves only inside the active window; a closed dialog hands activation back later.
  void ReactivateForm() {
    form_->activateWindow();
#ifdef _WIN32
    // Under Wine nothing hands activation back once a dialog closed (the request is never
    // answered, on the minimal platform as on Wine's desktop): the test does what a window
    // manager would. The real program's activation is checked apart, on Windows' own dialog.
    if (!QTest::qWaitFor([this] { return form_->isActiveWindow(); }, 500)) QApplication::setActiveWindow(form_.get());
#endif
    ASSERT_TRUE(QTest::qWaitFor([this] { return form_->isActiveWindow(); }));
  }

  // Picks a team in the list with the keyboard, as a user would.
  void PickTeam(int team) {
    // Each key press moves one entry and loads that team: going from 0 to 3 also loads 1 and 2. If
    // the team is already chosen, no key is sent and nothing is loaded again. The index must exist
    // in the list, or the loop would not end.
    auto* list = Find<QComboBox>("TeamSelect");
    list->setFocus();
    while (list->currentIndex() != team) QTest::keyClick(list, list->currentIndex() < team ? Qt::Key_Down : Qt::Key_Up);
  }

  // Puts `text` into field k by pasting, the way any text can reach a field.
  void Paste(int k, const QString& text) {
    SpinField* field = form_->CharacteristicsEdit(k);
    field->setFocus();
    QApplication::clipboard()->setText(text);
    // Selecting everything first makes the paste replace the old text rather than add to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The field must take the text as it is, even "300" or "lots". Limits and errors come later,
    // when the field is left or the values are saved.
    ASSERT_EQ(field->text(), text);
  }

  // A real click moves the keyboard from the field being edited to the button, so the field's
  // correction on leaving happens before the save.
  void ClickSave() { QTest::mouseClick(Find<QPushButton>("SaveCurrentButton"), Qt::LeftButton); }

  // Fields count from 1 and record bytes from 0, so entry k - 1 belongs to field k. The raw text
  // is compared, so "007" would differ from "7".
  std::vector<std::string> FieldTexts() const {
    std::vector<std::string> texts;
    for (int k = 1; k <= kTeamRecordSize; ++k) texts.push_back(form_->CharacteristicsEdit(k)->text().toStdString());
    return texts;
  }

  // The text a field should show for each byte: to_string sees a number, so 65 gives "65" and not
  // a letter.
  static std::vector<std::string> Texts(const Bytes& record) {
    std::vector<std::string> texts;
    for (const auto byte : record) texts.push_back(std::to_string(byte));
    return texts;
  }

  // Both ends are included. A range such as 1 to 0 is empty and gives true, which the test of a
  // failing first portrait relies on.
  bool ShowsPortraitsOf(const std::string& team, int from, int to) const {
    for (int m = from; m <= to; ++m)
      if (Picture(form_->TeamMemberImg(m)->pixmap()) != PortraitFile(team, m)) return false;
    return true;
  }

  TempFolder folder_;
  std::string rom_;
  Bytes demo_;
  // Take hands over the texts of the error boxes since the last Take, so a test can check one step
  // at a time.
  ErrorBoxCatcher errors_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(EditorActions, DemoRomShowsEveryTeamsValuesAndPortraits) {
  ClickLoadRom(rom_);
  EXPECT_EQ(form_->Rom().path(), rom_);
  EXPECT_TRUE(Find("TeamSelect")->isEnabled());
  EXPECT_TRUE(Find("SaveCurrentButton")->isEnabled());
  for (int k = 1; k <= kTeamRecordSize; ++k) EXPECT_TRUE(form_->CharacteristicsEdit(k)->isEnabled()) << k;

  for (int team = 0; team < kTeamCount; ++team) {
    PickTeam(team);
    // The portrait folders carry the team names in lower case: Nekketsu has its pictures in
    // "nekketsu".
    const std::string folder = QString::fromUtf8(kTeamNames[team]).toLower().toStdString();
    EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, team))) << folder;
    EXPECT_TRUE(ShowsPortraitsOf(folder, 1, 5)) << folder;
  }
  EXPECT_TRUE(errors_.Take().empty());
}

TEST_F(EditorActions, SavingChangesExactlyThatTeamsTwentyBytes) {
  // The first and the last record, where a wrong offset would most easily touch bytes outside the
  // table.
  for (const int team : {0, kTeamCount - 1}) {
    SCOPED_TRACE(kTeamNames[team]);
    // The copy from SetUp is already there, and the first round has saved into it, so it has to be
    // overwritten.
    fs::copy_file(kDemoRom, rom_, fs::copy_options::overwrite_existing);
    ClickLoadRom(rom_);
    PickTeam(team);
    Bytes wanted(kTeamRecordSize);
    for (int k = 1; k <= kTeamRecordSize; ++k) {
      // For team 0 this gives 12, 24 and so on up to 240 for field 20: twenty different values
      // that fit a byte, so swapped or shifted fields would show. Adding the team makes the two
      // rounds differ.
      wanted[k - 1] = static_cast<std::uint8_t>(k * 12 + team);
      form_->CharacteristicsEdit(k)->setText(QString::number(wanted[k - 1]));
    }
    ClickSave();
    EXPECT_TRUE(errors_.Take().empty());  // a save that works says nothing

    const Bytes after = ReadFile(rom_);
    ASSERT_EQ(after.size(), demo_.size());
    EXPECT_EQ(RecordIn(after, team), wanted);
    // With the old record put back over the new one, the file must equal the demo ROM, which
    // proves that nothing else changed.
    Bytes others = after;
    std::copy(demo_.begin() + TeamOffset(team), demo_.begin() + TeamOffset(team) + kTeamRecordSize,
              others.begin() + TeamOffset(team));
    EXPECT_EQ(others, demo_) << "a byte outside the record changed";

    // Choosing the same team again would load nothing, so the test goes to another one and back to
    // make the editor read the file anew.
    PickTeam(team == 0 ? 1 : 0);
    PickTeam(team);
    EXPECT_EQ(FieldTexts(), Texts(wanted)) << "the saved values do not read back";
  }
}

struct SavedText {
  const char* name;
  const char* pasted;
  std::uint8_t saved;
};

class EditorSavesText : public EditorActions, public ::testing::WithParamInterface<SavedText> {};

// A fresh window shows team 0, and field 1 is the first byte of its record, so the result is read
// at TeamOffset(0).
TEST_P(EditorSavesText, AsItsByte) {
  ClickLoadRom(rom_);
  Paste(1, QString::fromUtf8(GetParam().pasted));
  ClickSave();
  EXPECT_TRUE(errors_.Take().empty());
  EXPECT_EQ(ReadFile(rom_)[TeamOffset(0)], GetParam().saved);
}

// "$ff" and "0x10" are hexadecimal, 15 * 16 + 15 = 255 and 16. Numbers out of range end at the
// nearest limit, 255 or 0. Spaces in front are accepted here, while one behind the number is
// refused in the table further down.
INSTANTIATE_TEST_SUITE_P(Table, EditorSavesText,
                         ::testing::Values(SavedText{"DollarHex", "$ff", 255}, SavedText{"ZeroXHex", "0x10", 16},
                                           SavedText{"LeadingZeros", "007", 7},
                                           SavedText{"AboveMaximumClampsOnLeaving", "300", 255},
                                           SavedText{"BelowMinimumClampsOnLeaving", "-4", 0},
                                           SavedText{"LeadingSpaces", "  42", 42}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedText {
  const char* name;
  const char* pasted;
};

class EditorRefusesText : public EditorActions, public ::testing::WithParamInterface<RefusedText> {};

TEST_P(EditorRefusesText, AndWritesNothing) {
  ClickLoadRom(rom_);
  // A valid change in a field before the bad one. If the save wrote field by field, this 99 would
  // reach the file before field 7 failed.
  form_->CharacteristicsEdit(2)->setText(QStringLiteral("99"));
  Paste(7, QString::fromUtf8(GetParam().pasted));
  ClickSave();
  EXPECT_EQ(errors_.Take(),
            std::vector<std::string>{"'" + std::string(GetParam().pasted) + "' is not a valid integer value."});
  EXPECT_EQ(ReadFile(rom_), demo_);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorRefusesText,
                         ::testing::Values(RefusedText{"Empty", ""}, RefusedText{"Word", "lots"},
                                           RefusedText{"LoneMinus", "-"}, RefusedText{"TrailingSpace", "12 "},
                                           RefusedText{"DecimalSeparator", "1.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorActions, CancellingTheDialogChangesNothing) {
  // Cancel before any ROM is open, then again after one is: the first must leave the window empty
  // and disabled, the second must keep the open ROM.
  ClickLoadRom("");
  EXPECT_TRUE(form_->Rom().path().empty());
  EXPECT_FALSE(Find("TeamSelect")->isEnabled());
  EXPECT_FALSE(Find("SaveCurrentButton")->isEnabled());
  EXPECT_EQ(FieldTexts(), std::vector<std::string>(kTeamRecordSize, "0"));

  ClickLoadRom(rom_);
  // An edit not yet saved, which has to survive the cancelled dialog.
  form_->CharacteristicsEdit(5)->setText(QStringLiteral("77"));
  const auto shown = FieldTexts();
  ClickLoadRom("");
  EXPECT_EQ(form_->Rom().path(), rom_);
  EXPECT_EQ(FieldTexts(), shown);
  EXPECT_TRUE(Find("SaveCurrentButton")->isEnabled());
  EXPECT_TRUE(errors_.Take().empty());
}

// Every way of closing the open dialog, driven with the keyboard and mouse as a user would.
struct DialogClose {
  const char* name;
  // Runs while the dialog is open and has to leave it closed. The path is passed in because the
  // temporary folder exists only once the test runs.
  std::function<void(QFileDialog&, const std::string& rom)> close;
};

QWidget* NameBox(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Types the ROM's full path into the name box and waits for the completion list to show it.
void TypePathUntilTheListShows(QFileDialog& dialog, const std::string& rom) {
  // The dialog fills its folder's list on a thread of its own, and a list that arrives late
  // rewrites the name box; a person types once the folder shows.
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }))
      << "the dialog did not show its folder";
  // Keys reach the name box only once the dialog is active and the box has the keyboard. Typed
  // into a box without it, each folder the path passes through ("/", "/tmp") stays selected in
  // the list, and Enter then opens the first of them instead of the typed file.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the dialog did not become active";
  QWidget* name = NameBox(dialog);
  name->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); })) << "the name box did not take the keyboard";
  // The dialog is used a second time here and may propose the earlier path, so the box is emptied
  // before typing.
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_Delete);
  // Sent key by key, since the completion list answers typing and not a text set from code.
  QTest::keyClicks(name, QString::fromStdString(rom));
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
      << "the completion list did not come up";
}

class EditorDialogClose : public EditorActions, public ::testing::WithParamInterface<DialogClose> {};

TEST_P(EditorDialogClose, LeavesNothingOnScreenAndTheNextClickWorks) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the open dialog is Windows' own, not Qt's: its closing is tested on the real "
                  "program (RealWindowDialog)";
#endif
  ClickLoadRom(rom_);  // the dialog is made and used once, then reused below
  bool seen = false;
  const std::string rom = rom_;
  WhenModal<QFileDialog>(
      [rom](QFileDialog& dialog) {
        GetParam().close(dialog, rom);
        // A dialog left open would block the test for good; fail it instead.
        QTimer::singleShot(5000, &dialog, [&dialog] {
          // The form keeps its dialog for the next use, so this timer can still fire after a
          // normal close; a hidden dialog then means success.
          if (!dialog.isVisible()) return;
          auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
          auto* name = static_cast<QLineEdit*>(NameBox(dialog));
          ADD_FAILURE() << "the dialog did not close; name box \"" << name->text().toStdString() << "\""
                        << (name->hasFocus() ? " (focused)" : "") << ", Open "
                        << (box->button(QDialogButtonBox::Open)->isEnabled() ? "enabled" : "disabled") << ", a list "
                        << (QApplication::activePopupWidget() != nullptr ? "shows" : "does not show") << ", "
                        << QApplication::topLevelWidgets().size() << " top-level widgets";
          // Lets the click that opened the dialog return, so the test can end with its failure
          // recorded.
          dialog.reject();
        });
      },
      &seen);
  QTest::mouseClick(Find<QPushButton>("LoadRomButton"), Qt::LeftButton);
  ASSERT_TRUE(seen);
  // Gives late events a moment, so that a list or window appearing after the close is caught by
  // the checks below.
  QTest::qWait(50);

  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window != form_.get() && window->isVisible())
        << "left on screen: " << window->metaObject()->className() << " " << window->objectName().toStdString();

  ReactivateForm();
  SpinField* field = form_->CharacteristicsEdit(6);
  // The window must take mouse and keys again. A popup left behind would swallow this click, and
  // the field would not get the keyboard.
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_7);
  EXPECT_EQ(field->text(), "7");
  EXPECT_TRUE(errors_.Take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EditorDialogClose,
    ::testing::Values(DialogClose{"EnterWhileTheListShows",
                                  [](QFileDialog& dialog, const std::string& rom) {
                                    TypePathUntilTheListShows(dialog, rom);
                                    // The file model fills in on a thread of its own, so the list can come up
                                    // again after the first Enter and take the next one; a person presses Enter
                                    // again, wherever the keyboard is.
                                    for (int press = 0; press < 20 && dialog.isVisible(); ++press) {
                                      // Looked up anew for each press, because the list may have
                                      // closed or come back since. With 20 presses and up to 100
                                      // ms of waiting after each, the loop gives up after about
                                      // two seconds.
                                      QWidget* list = QApplication::activePopupWidget();
                                      QTest::keyClick(list != nullptr ? list : NameBox(dialog), Qt::Key_Return);
                                      if (QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 100)) break;
                                    }
                                  }},
                      DialogClose{"EnterAfterTheListClosed",
                                  [](QFileDialog& dialog, const std::string& rom) {
                                    TypePathUntilTheListShows(dialog, rom);
                                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                                    // Without this wait Enter could still meet the closing list
                                    // instead of the dialog.
                                    ASSERT_TRUE(
                                        QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
                                    QTest::keyClick(NameBox(dialog), Qt::Key_Return);
                                  }},
                      DialogClose{"Escape",
                                  [](QFileDialog& dialog, const std::string& rom) {
                                    TypePathUntilTheListShows(dialog, rom);
                                    // The first Escape closes only the list; the second, sent to
                                    // the name box, closes the dialog.
                                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                                    QTest::keyClick(NameBox(dialog), Qt::Key_Escape);
                                  }},
                      DialogClose{"Cancel",
                                  [](QFileDialog& dialog, const std::string& rom) {
                                    TypePathUntilTheListShows(dialog, rom);
                                    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                                    QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
                                    // The first click only closes the list, as on any desktop; the second cancels.
                                    QTest::mouseClick(cancel, Qt::LeftButton);
                                    // Only when the first click went to the list. A dialog that
                                    // has already closed must not be clicked again.
                                    if (dialog.isVisible()) QTest::mouseClick(cancel, Qt::LeftButton);
                                  }},
                      DialogClose{"DoubleClickOnAFile",
                                  [](QFileDialog& dialog, const std::string& rom) {
                                    dialog.setDirectory(QString::fromStdString(fs::path(rom).parent_path().string()));
                                    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
                                    QModelIndex file;
                                    // The folder's rows arrive late from another thread, so the
                                    // search is repeated until the ROM's row exists.
                                    ASSERT_TRUE(QTest::qWaitFor([&] {
                                      const QModelIndex root = view->rootIndex();
                                      for (int row = 0; row < view->model()->rowCount(root); ++row) {
                                        const QModelIndex at = view->model()->index(row, 0, root);
                                        if (at.data().toString() == QStringLiteral("game.nes")) file = at;
                                      }
                                      return file.isValid();
                                    }));
                                    // visualRect counts in the viewport's coordinates, so the
                                    // clicks go to the viewport and not to the view around it.
                                    const QPoint middle = view->visualRect(file).center();
                                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, middle);
                                    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, middle);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorActions, ARomNamedRelativeToTheCurrentFolderOpensAsFromTheDialog) {
  const QString before = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder_.path().string()));
  form_->OpenRomFile(QStringLiteral("game.nes"));
  // The current folder belongs to the whole process, so it is restored before a check can fail.
  // The path below must be absolute by then, as the relative name no longer leads to the file.
  QDir::setCurrent(before);
  EXPECT_EQ(form_->Rom().path(), rom_);
  EXPECT_TRUE(Find("SaveCurrentButton")->isEnabled());
  EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, 0)));
  EXPECT_TRUE(ShowsPortraitsOf("nekketsu", 1, 5));

  QStringList proposed;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    // The dialog is only asked what it proposes and then cancelled. Writing to a local is fine
    // because the click below returns after this has run.
    proposed = dialog.selectedFiles();
    dialog.reject();
  });
  QTest::mouseClick(Find<QPushButton>("LoadRomButton"), Qt::LeftButton);
  EXPECT_EQ(NativePaths(proposed), QStringList{QString::fromStdString(rom_)});
}

TEST_F(EditorActions, AMissingRomNamedAtStartReportsAsLoadRomWould) {
  // As the program does with the ROM named on its command line.
  RunGuarded([&] { form_->OpenRomFile(QString::fromStdString(folder_ / "absent.nes")); });
  EXPECT_EQ(errors_.Take(), std::vector<std::string>{"File not found."});
  // The controls come on although nothing was read, just as with a ROM that is too short.
  EXPECT_TRUE(Find("SaveCurrentButton")->isEnabled());
}

// Drags as a file manager makes them, sent to the window as the system would.
struct Drop {
  const char* name;
  // A function and not a list, because the table is built before a test has its temporary ROM.
  std::function<QList<QUrl>(const std::string& rom)> urls;
  // Whether the window should accept the drag and open the file.
  bool opens;
};

class EditorDrop : public EditorActions, public ::testing::WithParamInterface<Drop> {};

TEST_P(EditorDrop, OpensOneLocalFileAndRefusesTheRest) {
  // The events only point to this data, so it has to outlive both of them.
  QMimeData data;
  data.setUrls(GetParam().urls(rom_));
  const QPoint middle = form_->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &enter);
  EXPECT_EQ(enter.isAccepted(), GetParam().opens);
  // A system sends the drop only to a window that accepted the drag, and the test does the same.
  if (enter.isAccepted()) {
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &drop);
  }
  EXPECT_EQ(form_->Rom().path(), GetParam().opens ? rom_ : std::string());
  EXPECT_EQ(Find("SaveCurrentButton")->isEnabled(), GetParam().opens);
  if (GetParam().opens) {
    EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, 0)));
  }
  EXPECT_TRUE(errors_.Take().empty());
}

// TwoFiles names the same valid ROM twice, so only the number of files can be the reason for
// refusing it.
INSTANTIATE_TEST_SUITE_P(
    Drags, EditorDrop,
    ::testing::Values(
        Drop{"OneLocalFile",
             [](const std::string& rom) { return QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(rom))}; },
             true},
        Drop{"TwoFiles",
             [](const std::string& rom) {
               const QUrl file = QUrl::fromLocalFile(QString::fromStdString(rom));
               return QList<QUrl>{file, file};
             },
             false},
        Drop{"NotALocalFile",
             [](const std::string&) { return QList<QUrl>{QUrl(QStringLiteral("https://example.org/game.nes"))}; },
             false},
        Drop{"NoFileAtAll", [](const std::string&) { return QList<QUrl>{}; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog opens in the folder of the ROM open now, with its name, so Open opens that ROM,
// not a file of the same name in the current folder.
TEST_F(EditorActions, DialogFiltersNesFilesAndOpensTheRomOpenNowAgain) {
  ClickLoadRom(rom_);
  QFileDialog* dialog = form_->OpenRom();
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("NES Rom (*.nes)")});
  TempFolder elsewhere;
  Bytes other = demo_;
  other[static_cast<std::size_t>(TeamOffset(0))] = 200;
  WriteFile(elsewhere / "game.nes", other);
  const QString before = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(elsewhere.path().string()));
  QString folder;
  QStringList proposed;
  WhenModal<QFileDialog>([&](QFileDialog& open) {
    folder = QDir::toNativeSeparators(open.directory().absolutePath());
    proposed = open.selectedFiles();
    static_cast<QDialog&>(open).accept();  // Open, on what it proposes
  });
  QTest::mouseClick(Find<QPushButton>("LoadRomButton"), Qt::LeftButton);
  QDir::setCurrent(before);
  EXPECT_EQ(folder, QString::fromStdString(folder_.path().string()));
  EXPECT_EQ(NativePaths(proposed), QStringList{QString::fromStdString(rom_)});
  EXPECT_EQ(form_->Rom().path(), rom_);
  EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, 0))) << "the values of the file of the same name";
}

TEST_F(EditorActions, TooShortRomEnablesTheControlsReportsAndRefusesToSave) {
  // The file ends 10 bytes into the first team's record of 20, so the read starts inside the file
  // and then runs out.
  const Bytes shortRom(demo_.begin(), demo_.begin() + TeamOffset(0) + 10);
  WriteFile(rom_, shortRom);
  ClickLoadRom(rom_);
  EXPECT_EQ(errors_.Take(), std::vector<std::string>{"Read beyond end of file."});
  EXPECT_EQ(form_->Rom().path(), rom_);
  EXPECT_TRUE(Find("SaveCurrentButton")->isEnabled());
  EXPECT_TRUE(form_->CharacteristicsEdit(20)->isEnabled());
  // The ten bytes that could be read must not appear: the fields change only after a complete
  // read.
  EXPECT_EQ(FieldTexts(), std::vector<std::string>(kTeamRecordSize, "0"));

  // The zeros on screen were never read from this ROM: saving them would corrupt it.
  ClickSave();
  EXPECT_EQ(errors_.Take(),
            std::vector<std::string>{"Nothing saved: the values shown were not read from Nekketsu in this ROM."});
  EXPECT_EQ(ReadFile(rom_), shortRom);
}

TEST_F(EditorActions, FailedTeamChangeKeepsTheValuesAndRefusesToSaveThem) {
  // The file ends 5 bytes into team 4's record. Team 3 still loads whole, so the window holds good
  // values when the next read fails.
  const Bytes rom(demo_.begin(), demo_.begin() + TeamOffset(4) + 5);  // too short for Oklahoma
  WriteFile(rom_, rom);
  ClickLoadRom(rom_);
  PickTeam(3);
  const auto rengou = FieldTexts();
  PickTeam(4);
  EXPECT_EQ(errors_.Take(), std::vector<std::string>{"Read beyond end of file."});
  // The list stays on the new team while the fields still show the old one's values. A save now
  // would write Rengou's numbers over Oklahoma's record, which is why it must be refused.
  EXPECT_EQ(Find<QComboBox>("TeamSelect")->currentText(), QStringLiteral("Oklahoma"));
  EXPECT_EQ(FieldTexts(), rengou);

  ClickSave();
  EXPECT_EQ(errors_.Take(),
            std::vector<std::string>{"Nothing saved: the values shown were not read from Oklahoma in this ROM."});
  EXPECT_EQ(ReadFile(rom_), rom);

  PickTeam(3);  // a successful read makes saving possible again
  form_->CharacteristicsEdit(1)->setText(QStringLiteral("1"));
  ClickSave();
  EXPECT_TRUE(errors_.Take().empty());
  EXPECT_EQ(ReadFile(rom_)[TeamOffset(3)], 1);
}

TEST_F(EditorActions, DeletedRomReportsFileNotFoundAndTheNextClickWorks) {
  ClickLoadRom(rom_);
  fs::remove(rom_);
  // The values come from the file at each change of team, so its absence is noticed here and not
  // only at the next Load Rom.
  PickTeam(1);
  EXPECT_EQ(errors_.Take(), std::vector<std::string>{"File not found."});
  WriteFile(rom_, demo_);
  // The ROM is back under the same path, and the next choice reads it without being opened again.
  PickTeam(2);
  EXPECT_TRUE(errors_.Take().empty());
  EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, 2)));
}

TEST_F(EditorActions, LoadingAnotherRomShowsTheSameTeamFromIt) {
  ClickLoadRom(rom_);
  PickTeam(2);
  Bytes other = demo_;
  // Only this team's record differs, with 200 to 219, so the values shown tell which of the two
  // files they were read from.
  for (int i = 0; i < kTeamRecordSize; ++i) other[TeamOffset(2) + i] = static_cast<std::uint8_t>(200 + i);
  const std::string otherRom = folder_ / "other.nes";
  WriteFile(otherRom, other);
  ClickLoadRom(otherRom);
  EXPECT_EQ(Find<QComboBox>("TeamSelect")->currentIndex(), 2);
  EXPECT_EQ(FieldTexts(), Texts(RecordIn(other, 2)));
}

TEST_F(EditorActions, SwitchingTeamsDropsUnsavedEdits) {
  ClickLoadRom(rom_);
  form_->CharacteristicsEdit(3)->setText(QStringLiteral("250"));
  // Leaving the team and coming back reads its record again. The 250 is dropped without a
  // question, and nothing has reached the file.
  PickTeam(1);
  PickTeam(0);
  EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, 0)));
  EXPECT_EQ(ReadFile(rom_), demo_);
}

struct BrokenPortrait {
  const char* name;
  const char* team;
  // Must be the index of `team` in the list and at least 1, because the test also looks at the
  // team before it.
  int teamIndex;
  int member;        // the first portrait that fails
  bool wholeFolder;  // remove the team's folder rather than one file
  bool garbage;      // write a file that is no bitmap instead of removing it
};

class EditorPortraitFails : public EditorActions, public ::testing::WithParamInterface<BrokenPortrait> {};

TEST_P(EditorPortraitFails, AfterTheValuesAndStopsTheRest) {
  const BrokenPortrait& broken = GetParam();
  const std::string path = PortraitPath(broken.team, broken.member);
  if (broken.wholeFolder) {
    fs::remove_all(PortraitsHere() / broken.team);
  } else if (broken.garbage) {
    // This file opens well but holds no bitmap, so it gives the other message, the one without a
    // path.
    WriteFile(path, Bytes(100, 'x'));
  } else {
    fs::remove(path);
  }
  ClickLoadRom(rom_);
  PickTeam(broken.teamIndex);

  const std::string reason = broken.wholeFolder ? testing::kNoSuchFolder : testing::kNoSuchFile;
  // The box shows the loader's text with a full stop added, and the path with the host's own
  // separators.
  const std::string expected =
      broken.garbage ? "Bitmap image is not valid."
                     : "Cannot open file \"" + fs::path(path).make_preferred().string() + "\". " + reason + ".";
  EXPECT_EQ(errors_.Take(), std::vector<std::string>{expected});
  // The values are shown before the portraits are loaded, so a broken picture does not hold them
  // back.
  EXPECT_EQ(FieldTexts(), Texts(RecordIn(demo_, broken.teamIndex)));
  EXPECT_TRUE(ShowsPortraitsOf(broken.team, 1, broken.member - 1)) << "the portraits before it";
  // Picking walks the list, so the pictures before were those of the team just above it.
  const std::string previous = QString::fromUtf8(kTeamNames[broken.teamIndex - 1]).toLower().toStdString();
  EXPECT_TRUE(ShowsPortraitsOf(previous, broken.member, 5)) << "the failing one and those after it";

  ClickSave();  // the values were read from this team, so saving them is fine
  EXPECT_TRUE(errors_.Take().empty());
}

// With member 3 of hanazono missing, images 1 and 2 are the new team's and 3 to 5 still
// nekketsu's. For reihou the first one already fails, so all five stay hanazono's.
INSTANTIATE_TEST_SUITE_P(Table, EditorPortraitFails,
                         ::testing::Values(BrokenPortrait{"MissingFile", "hanazono", 1, 3, false, false},
                                           BrokenPortrait{"MissingTeamFolder", "reihou", 2, 1, true, false},
                                           BrokenPortrait{"NotABitmap", "rengou", 3, 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorActions, LargePortraitGrowsOnlyTheAutoSizedImages) {
  QImage large(40, 50, QImage::Format_RGB32);
  large.fill(Qt::darkCyan);
  // Two oversized portraits are enough: image 1 has a fixed size and image 2 adapts to its
  // picture.
  for (const int m : {1, 2}) ASSERT_TRUE(large.save(QString::fromStdString(PortraitPath("oklahoma", m)), "BMP"));
  ClickLoadRom(rom_);
  PickTeam(4);
  EXPECT_TRUE(errors_.Take().empty());
  // Image 1 keeps its 26 by 31, while image 2 below grows to 40 by 50 with its corner in place.
  EXPECT_EQ(form_->TeamMemberImg(1)->geometry(), QRect(8, 24, 26, 31));
  EXPECT_EQ(form_->TeamMemberImg(2)->geometry(), QRect(8, 64, 40, 50));
  EXPECT_EQ(Picture(form_->TeamMemberImg(1)->pixmap()), large);  // drawn unscaled, clipped by the image
  // Image 3 still gets a portrait of the usual size, so the larger one before it must not have
  // changed it.
  EXPECT_EQ(form_->TeamMemberImg(3)->size(), QSize(26, 31));
}

}  // namespace
}  // namespace zelvano
