#include "bitmap_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace zelvano {

namespace {

std::uint32_t Little(const QByteArray& data, qsizetype at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
  return value;
}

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

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

}  // namespace

bool IsCompleteBitmap(const QByteArray& data) {
  constexpr qsizetype kFileHeader = 14;
  if (data.size() < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t pixelsAt = Little(data, 10, 4);
  const std::uint32_t infoSize = Little(data, kFileHeader, 4);

  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = kUncompressed;
  if (infoSize == 12) {  // the old OS/2 core header
    width = Little(data, 18, 2);
    height = Little(data, 20, 2);
    bitsPerPixel = Little(data, 24, 2);
  } else if (infoSize >= 40 && data.size() >= kFileHeader + 40) {
    width = static_cast<std::int32_t>(Little(data, 18, 4));
    height = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(Little(data, 22, 4))));
    bitsPerPixel = Little(data, 28, 2);
    compression = Little(data, 30, 4);
  } else {
    return false;
  }
  if (width <= 0 || height <= 0 || bitsPerPixel == 0 || bitsPerPixel > 32) return false;
  if (pixelsAt < kFileHeader + infoSize || pixelsAt > static_cast<std::uint64_t>(data.size())) return false;

  // Run-length data has no fixed size; Qt's reader checks it as it decodes.
  if (compression != kUncompressed && compression != kBitFields) return true;
  const std::int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
  return pixelsAt + stride * height <= data.size();
}

QImage LoadBitmapFile(const QString& path) {
  // Opening a folder for reading succeeds on POSIX, so say what the host would have said.
  if (QFileInfo(path).isDir())
    CannotOpen(path, QString::fromStdString(std::make_error_code(std::errc::is_a_directory).message()));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) CannotOpen(path, file.errorString());
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) CannotOpen(path, file.errorString());

  QImage picture;
  if (!IsCompleteBitmap(data) || !picture.loadFromData(data, "BMP"))
    throw PictureError("Bitmap image is not valid");
  return picture;
}

}  // namespace zelvano
