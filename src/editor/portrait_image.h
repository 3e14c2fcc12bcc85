#pragma once

#include <QLabel>
#include <QString>

namespace zelvano {

// A member's portrait, drawn unscaled from its top-left corner. With auto-size on it takes the
// picture's size, keeping its top-left corner; otherwise it clips the picture to its own area.
class PortraitImage : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

public:
  explicit PortraitImage(QWidget* parent = nullptr);

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

  // Shows the bitmap file at `path`; throws with the reason, keeping the previous picture.
  void LoadFromFile(const QString& path);

private:
  bool autoSize_ = false;
};

}  // namespace zelvano
