#include "editor/main_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <stdexcept>

#include "editor/combo_box_accessible.h"
#include "guard/failure_guard.h"
#include "editor/interface_font.h"
#include "editor/portrait_image.h"
#include "editor/screen_scale.h"
#include "core/portrait_path.h"
#include "editor/spin_field.h"
#include "core/team_table.h"
#include "ui_main_form.h"
#include "core/value_conversion.h"

namespace zelvano {

namespace {

template <typename Control>
Control* FindControl(const QWidget& form, const std::string& name) {
  auto* control = form.findChild<Control*>(QString::fromStdString(name));
  if (control == nullptr) throw std::logic_error("the form has no control " + name);
  return control;
}

// "CharacteristicsEdit<k>": the field that shows record position k.
std::string FieldName(int k) { return "CharacteristicsEdit" + std::to_string(k); }

// "TeamMemberImg<m>": the image that shows member m's portrait.
std::string ImageName(int member) { return "TeamMemberImg" + std::to_string(member); }

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TMainForm>()) {
  // Before the team list exists, so that a screen reader only ever meets it by its name.
  InstallComboBoxAccessible();
  const QFont font = InterfaceFont(DrawingScale(screen()));
  {
    // Qt lays out each new line edit's text in the application's font before it takes the
    // form's. Lending the application the form's font while the controls are made spares loading
    // a second face at start-up that this window never shows; dialogs get theirs back after.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(font);
    ui_->setupUi(this);
    QApplication::setFont(applicationFont);
  }
  for (const std::string_view team : kTeamNames)
    ui_->TeamSelect->addItem(QString::fromUtf8(team.data(), static_cast<qsizetype>(team.size())));
  // The form description gives the 1x face; a scaled screen may need another.
  setFont(font);
  // The form description's places are the 1x layout: every control the form and its groups hold.
  layout1x_.emplace_back(this, rect());
  for (QWidget* holder : {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_->CharactersGroupBox),
                          static_cast<QWidget*>(ui_->ActionsGroupBox)})
    for (QWidget* control : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      layout1x_.emplace_back(control, control->geometry());

  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  LayOut(LayoutScale(screen()));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  // Screen readers cannot see the grid, so every field and portrait says what it is.
  for (int k = 1; k <= kTeamRecordSize; ++k) {
    const QString words = QStringLiteral("Member %1 %2")
                              .arg(MemberOfPosition(k))
                              .arg(QString::fromUtf8(kCharacteristicNames[CharacteristicOfPosition(k)]));
    CharacteristicsEdit(k)->setAccessibleName(words);
    CharacteristicsEdit(k)->setToolTip(words);
  }
  for (int m = 1; m <= kMembersPerTeam; ++m)
    TeamMemberImg(m)->setAccessibleName(QStringLiteral("Member %1 portrait").arg(m));
  // The label names the list for a screen reader too; it has no '&', so no accelerator comes of it.
  ui_->TeamSelect->setAccessibleName(QStringLiteral("Select Team"));
  ExposeCurrentItem(ui_->TeamSelect);
  ui_->TeamLabel->setBuddy(ui_->TeamSelect);
  setAcceptDrops(true);

  // A click takes the focus first, so a field being edited clamps before the handler runs.
  ui_->LoadRomButton->setFocusPolicy(Qt::StrongFocus);
  ui_->SaveCurrentButton->setFocusPolicy(Qt::StrongFocus);

  connect(ui_->LoadRomButton, &QPushButton::clicked, this, Guarded(this, &TMainForm::LoadRomButtonClick));
  connect(ui_->SaveCurrentButton, &QPushButton::clicked, this, Guarded(this, &TMainForm::SaveCurrentButtonClick));
  connect(ui_->TeamSelect, &QComboBox::currentIndexChanged, this, Guarded(this, &TMainForm::TeamSelectSelect));
}

TMainForm::~TMainForm() = default;

void TMainForm::LayOut(qreal scale) {
  for (const auto& [control, place] : layout1x_) {
    if (control == this) {
      setFixedSize(ScaledRect(place, scale).size());
      continue;
    }
    control->setGeometry(ScaledRect(place, scale));
    // A face's larger sizes are not exactly its 1x size scaled: a caption that has outgrown its
    // label takes the room it needs, as a dialog's controls grow with its font on Windows.
    auto* label = qobject_cast<QLabel*>(control);
    if (scale > 1.0 && label != nullptr && !label->text().isEmpty())
      label->resize(label->size().expandedTo(label->sizeHint()));
  }
  for (int m = 1; m <= kMembersPerTeam; ++m) TeamMemberImg(m)->FitPicture();
}

void TMainForm::Rescale() {
  setFont(InterfaceFont(DrawingScale(screen())));
  LayOut(LayoutScale(screen()));
}

void TMainForm::FollowScreen(QScreen* screen) {
  // The monitor's own scale may change too, in Windows' display settings.
  disconnect(screenScale_);
  if (screen != nullptr) screenScale_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TMainForm::Rescale);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Moved to a monitor of another scale, the window lays itself out again.
  if (!followsScreen_ && windowHandle() != nullptr) {
    followsScreen_ = true;
    FollowScreen(windowHandle()->screen());
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
      FollowScreen(screen);
      Rescale();
    });
  }
}

SpinField* TMainForm::CharacteristicsEdit(int k) const { return FindControl<SpinField>(*this, FieldName(k)); }

PortraitImage* TMainForm::TeamMemberImg(int m) const { return FindControl<PortraitImage>(*this, ImageName(m)); }

QFileDialog* TMainForm::OpenRom() {
  if (openRom_ == nullptr) {
    openRom_ = new QFileDialog(this);
    openRom_->setObjectName(QStringLiteral("OpenRom"));
    openRom_->setFileMode(QFileDialog::ExistingFile);
    openRom_->setAcceptMode(QFileDialog::AcceptOpen);
    openRom_->setNameFilter(QStringLiteral("NES Rom (*.nes)"));
    // The name box's completion list is a window of its own: closing the dialog does not close
    // it, and a list left open would swallow the next click on the window.
    connect(openRom_, &QDialog::finished, openRom_, [dialog = openRom_] {
      for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (QWidget* list = completer->popup(); list != nullptr && list->isVisible()) list->hide();
    });
  }
  return openRom_;
}

void TMainForm::LoadRomButtonClick() {
  QFileDialog* dialog = OpenRom();
  if (!Rom().path().empty()) {
    // The ROM open now, in its own folder: Windows' own dialog takes only the name from the
    // selection and its folder from the directory, and would otherwise look in another folder.
    const QFileInfo rom(QString::fromStdString(Rom().path()));
    dialog->setDirectory(rom.absolutePath());
    dialog->selectFile(rom.absoluteFilePath());
  }
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
  OpenRomFile(dialog->selectedFiles().constFirst());
}

void TMainForm::OpenRomFile(const QString& path) {
  // The path is adopted and the controls enabled before the read, so they stay so if it fails.
  AdoptRomFile(path);
  LoadCurrentTeam();
}

void TMainForm::AdoptRomFile(const QString& path) {
  // The ROM core takes paths in UTF-8 with the host's separators, on Windows too.
  // The window takes any file, read at the fixed offsets; a failure shows on the first read.
  session_ = EditingSession(TeamTableFile(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString()),
                            Admission::AnyFile);
  ui_->TeamSelect->setEnabled(true);
  ui_->SaveCurrentButton->setEnabled(true);
  for (int k = 1; k <= kTeamRecordSize; ++k) CharacteristicsEdit(k)->setEnabled(true);
}

void TMainForm::TeamSelectSelect() { LoadCurrentTeam(); }

void TMainForm::SaveCurrentButtonClick() {
  // The texts are taken once; the core parses each once, after the file is open and positioned,
  // and only into the team the fields were read from.
  TeamRecordTexts texts;
  for (int k = 1; k <= kTeamRecordSize; ++k) texts[k - 1] = CharacteristicsEdit(k)->text().toStdString();
  session_.SaveTeam(ui_->TeamSelect->currentIndex(), texts, ConversionRule::SavedField);
}

void TMainForm::LoadCurrentTeam() {
  const int team = ui_->TeamSelect->currentIndex();
  const TeamRecordBytes record = session_.ShowTeam(team);
  for (int k = 1; k <= kTeamRecordSize; ++k) CharacteristicsEdit(k)->setText(QString::number(record[k - 1]));
  for (int m = 1; m <= kMembersPerTeam; ++m)
    TeamMemberImg(m)->LoadFromFile(PortraitDir() + QString::fromStdString(PortraitPath(team, m)));
}

namespace {

// The one local file a drag carries, or an empty text.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().constFirst();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  RunGuarded([&] { OpenRomFile(file); });
}

QString TMainForm::PortraitDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/img/"); }

}  // namespace zelvano
