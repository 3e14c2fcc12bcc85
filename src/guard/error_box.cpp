/*
 * Shows a failure in a message box that blocks its caller until closed, owned by the window in
 * use.
 */
#include "guard/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "guard/application_title.h"
#include "core/message_text.h"

namespace zelvano {

void ShowErrorBox(const QString& message) {
  // A widget still grabbing the mouse would take the clicks meant for the box.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  // An open modal dialog comes first; with no active window either, the box has no parent.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                  QString::fromStdString(WithFinalPeriod(message.toStdString())), QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace zelvano
