#include "error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "application_title.h"

namespace zelvano {

QString WithFinalPeriod(const QString& message) {
  if (message.isEmpty() || message.back() <= QLatin1Char('.')) return message;
  return message + QLatin1Char('.');
}

void ShowErrorBox(const QString& message) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), WithFinalPeriod(message), QMessageBox::Ok,
                  owner);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace zelvano
