#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <stdexcept>

namespace zelvano {

// A picture file that could not be loaded; what() says why.
class PictureError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The largest width or height a bitmap may declare; far beyond any portrait.
inline constexpr int kMaxBitmapSide = 4096;

// The picture in `data` when it is a bitmap whose every pixel comes from the file, else a null
// picture. Qt's reader reports success for files cut short, run-length streams that end early
// and pixel offsets it ignores, leaving pixels it never wrote; those are refused here.
QImage DecodeWholeBitmap(const QByteArray& data);

// Reads the bitmap file at `path`. Throws PictureError with "Cannot open file "<path>". <reason>"
// when the file cannot be read, and "Bitmap image is not valid" when it is no whole bitmap.
QImage LoadBitmapFile(const QString& path);

}  // namespace zelvano
