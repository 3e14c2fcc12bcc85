#pragma once

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "core/editing_session.h"

class QComboBox;
class QFileDialog;
class QPushButton;
class QScreen;

namespace Ui {
class TMainForm;
}

namespace zelvano {

class PortraitImage;
class SpinField;

// The editor's one window: a team's five portraits and 20 fields, the team list and the two
// buttons. Controls are reached by their names, as the form description gives them.
class TMainForm : public QWidget {
  Q_OBJECT

public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Asks for a ROM file, adopts it, enables the controls and shows the selected team.
  void LoadRomButtonClick();

  // Adopts `path` (relative to the current folder) as the ROM, exactly as if it had been chosen
  // in the dialog: enables the controls and shows the selected team.
  void OpenRomFile(const QString& path);

  // The first half of OpenRomFile: adopts the path and enables the controls, reading nothing.
  void AdoptRomFile(const QString& path);

  // Shows the newly selected team from the current ROM.
  void TeamSelectSelect();

  // Writes the 20 fields into the selected team's record.
  void SaveCurrentButtonClick();

  // Reads the selected team's record into the fields, then loads its five portraits.
  void LoadCurrentTeam();

  // The field that shows record position k (1 to 20).
  SpinField* CharacteristicsEdit(int k) const;

  // The image that shows member m's portrait (1 to 5).
  PortraitImage* TeamMemberImg(int m) const;

  // The ROM file dialog, made on first use so that start-up does not pay for it.
  QFileDialog* OpenRom();

  // The folder of team portrait folders: img/ beside the running program.
  static QString PortraitDir();

  // The ROM the window reads and writes; its path is empty until one is chosen.
  const TeamTableFile& Rom() const noexcept { return session_.file(); }

protected:
  // One local file dropped on the window opens as the ROM; anything else is refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // Places every control at its 1x place times `scale`, and sizes the window so.
  void LayOut(qreal scale);
  // Takes the font and the layout of the screen the window is on now.
  void Rescale();
  // Rescales whenever `screen`'s scale changes, and no longer for the screen before it.
  void FollowScreen(QScreen* screen);

  std::unique_ptr<Ui::TMainForm> ui_;
  // The window itself first, then each control, at its place in the 1x layout.
  std::vector<std::pair<QWidget*, QRect>> layout1x_;
  bool followsScreen_ = false;
  QMetaObject::Connection screenScale_;
  QFileDialog* openRom_ = nullptr;  // owned by this window once made
  // The ROM chosen last, as adopted, and the team the fields were last read from in it; Save
  // writes only into that team, so values never land in a record they did not come from.
  EditingSession session_;
};

}  // namespace zelvano
