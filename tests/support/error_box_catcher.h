#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

namespace zelvano::testing {

// While it lives, closes every error box that comes up, through its OK button, and keeps what
// each one said. Lets a test drive the real modal box rather than a stand-in.
class ErrorBoxCatcher {
public:
  struct Box {
    std::string text;
    std::string caption;
    QMessageBox::Icon icon;
    int buttons;
  };

  ErrorBoxCatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      boxes_.push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon(),
                        static_cast<int>(box->buttons().size())});
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
      } else {
        box->reject();
      }
    });
    timer_.start();
  }

  const std::vector<Box>& boxes() const { return boxes_; }

  // The texts shown so far, in order; forgets them.
  std::vector<std::string> Take() {
    std::vector<std::string> texts;
    for (const Box& box : boxes_) texts.push_back(box.text);
    boxes_.clear();
    return texts;
  }

private:
  QTimer timer_;
  std::vector<Box> boxes_;
};

}  // namespace zelvano::testing
