#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

namespace zelvano {

// A member's portrait, drawn from its top-left corner at the window's scale: by whole multiples
// where the scale is one (2x at 200 %), smoothly otherwise, never with uneven pixels. With
// auto-size on it takes the picture's (scaled) size, keeping its top-left corner; otherwise it
// clips the picture to its own area.
class PortraitImage : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

public:
  explicit PortraitImage(QWidget* parent = nullptr);

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

  // Shows the bitmap file at `path`; throws with the reason, keeping the previous picture.
  void LoadFromFile(const QString& path);

  // With auto-size on, takes the picture's size at the window's present scale.
  void FitPicture();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool autoSize_ = false;
  // The picture as last drawn above 1x, with what it was drawn from.
  QPixmap shown_;
  qint64 shownFrom_ = 0;
  qreal shownScale_ = 0;
};

}  // namespace zelvano
