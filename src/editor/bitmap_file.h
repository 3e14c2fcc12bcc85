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

// True when `data` is a whole device-independent bitmap: a known header, and pixel data as long
// as the header says. Qt's reader would accept a file cut short and show uninitialised rows.
bool IsCompleteBitmap(const QByteArray& data);

// Reads the bitmap file at `path`. Throws PictureError with "Cannot open file "<path>". <reason>"
// when the file cannot be read, and "Bitmap image is not valid" when it is no whole bitmap.
QImage LoadBitmapFile(const QString& path);

}  // namespace zelvano
