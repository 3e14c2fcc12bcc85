#include "editor/portrait_image.h"

#include <QPixmap>

#include "editor/bitmap_file.h"

namespace zelvano {

PortraitImage::PortraitImage(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledContents(false);
}

void PortraitImage::LoadFromFile(const QString& path) {
  const QImage picture = LoadBitmapFile(path);
  setPixmap(QPixmap::fromImage(picture));
  if (autoSize_) resize(picture.size());
}

}  // namespace zelvano
