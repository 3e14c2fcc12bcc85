#include "editor/bitmap_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>
#include <system_error>

namespace zelvano {

namespace {

// The host's reason, as the user should read it: no trailing blanks or periods.
QString Reason(QString text) {
  while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char('.'))) text.chop(1);
  return text;
}

[[noreturn]] void CannotOpen(const QString& path, const QString& reason) {
  throw PictureError(QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), Reason(reason))
                         .toStdString());
}

// Decodes `data` into a picture of the declared size and format whose every byte was set to
// `fill` first. Qt's reader decodes into a picture of the right size and format in place.
QImage DecodeOver(const QByteArray& data, QSize size, QImage::Format format, uchar fill) {
  QImage picture(size, format);
  if (picture.isNull()) return {};
  std::memset(picture.bits(), fill, static_cast<std::size_t>(picture.sizeInBytes()));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "BMP");
  reader.setAutoDetectImageFormat(false);
  if (!reader.read(&picture)) return {};
  return picture;
}

// True when the two pictures agree on every pixel's bits; the padding at each row's end is
// never drawn, so it may differ.
bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable()) return false;
  const qsizetype rowBits = static_cast<qsizetype>(a.width()) * a.depth();
  const qsizetype wholeBytes = rowBits / 8;
  const int restBits = static_cast<int>(rowBits % 8);
  const auto restMask = static_cast<uchar>(0xff << (8 - restBits));
  for (int y = 0; y < a.height(); ++y) {
    const uchar* rowA = a.constScanLine(y);
    const uchar* rowB = b.constScanLine(y);
    if (std::memcmp(rowA, rowB, static_cast<std::size_t>(wholeBytes)) != 0) return false;
    if (restBits != 0 && ((rowA[wholeBytes] ^ rowB[wholeBytes]) & restMask) != 0) return false;
  }
  return true;
}

}  // namespace

QImage DecodeWholeBitmap(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader header(&buffer, "BMP");
  // Only the built-in bitmap reader: asking every image plugin would load them all.
  header.setAutoDetectImageFormat(false);
  const QSize size = header.size();
  if (!size.isValid() || size.isEmpty() || size.width() > kMaxBitmapSide || size.height() > kMaxBitmapSide) return {};
  const QImage::Format format = header.imageFormat();
  // A pixel the file never sets keeps its fill, so the two decodes differ exactly there.
  QImage low = DecodeOver(data, size, format, 0x00);
  if (low.isNull()) return {};
  const QImage high = DecodeOver(data, size, format, 0xff);
  if (high.isNull() || !SamePixels(low, high)) return {};
  return low;
}

QImage LoadBitmapFile(const QString& path) {
  // Opening a folder for reading succeeds on POSIX, so say what the host would have said.
  if (QFileInfo(path).isDir())
    CannotOpen(path, QString::fromStdString(std::make_error_code(std::errc::is_a_directory).message()));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) CannotOpen(path, file.errorString());
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) CannotOpen(path, file.errorString());

  QImage picture = DecodeWholeBitmap(data);
  if (picture.isNull()) throw PictureError("Bitmap image is not valid");
  return picture;
}

}  // namespace zelvano
