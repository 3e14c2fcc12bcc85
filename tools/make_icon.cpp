// Draws the program's icon: a game cartridge whose label is a bar chart of the four strengths
// (HP, SPEED, POWER, DEFENSE). One table of shapes gives the SVG, the PNG sizes and Windows' icon.
// Usage: make_icon OUTPUT_FOLDER   (writes OUTPUT_FOLDER/scalable/..., OUTPUT_FOLDER/NxN/... and
// OUTPUT_FOLDER/org.zelvano.editor.ico)

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPainter>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>

#include "host/standard_descriptors.h"

namespace {

constexpr int kGrid = 64;  // the shapes are laid out on a 64 x 64 grid
constexpr const char* kName = "org.zelvano.editor";

struct Shape {
  int x, y, width, height, radius;
  const char* colour;
};

constexpr std::array<Shape, 8> kShapes = {{
    {8, 4, 48, 56, 4, "#5a5f6b"},    // the cartridge
    {8, 50, 48, 10, 2, "#3e424b"},   // its grip
    {14, 10, 36, 34, 2, "#f4efe1"},  // the label
    {18, 22, 6, 18, 0, "#d8433a"},   // HP
    {26, 16, 6, 24, 0, "#e9b224"},   // SPEED
    {34, 26, 6, 14, 0, "#3c9d4a"},   // POWER
    {42, 19, 6, 21, 0, "#3a6fd8"},   // DEFENSE
    {16, 40, 32, 2, 0, "#3e424b"},   // the chart's base line
}};

bool WriteSvg(const QString& path) {
  QString svg = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                    .arg(kGrid);
  for (const Shape& shape : kShapes)
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
               .arg(shape.x)
               .arg(shape.y)
               .arg(shape.width)
               .arg(shape.height)
               .arg(shape.radius)
               .arg(QLatin1String(shape.colour));
  svg += QStringLiteral("</svg>\n");
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(svg.toUtf8()) == svg.toUtf8().size();
}

bool WritePng(const QString& path, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.scale(static_cast<double>(size) / kGrid, static_cast<double>(size) / kGrid);
  for (const Shape& shape : kShapes) {
    painter.setBrush(QColor(QLatin1String(shape.colour)));
    painter.drawRoundedRect(QRectF(shape.x, shape.y, shape.width, shape.height), shape.radius, shape.radius);
  }
  painter.end();
  return image.save(path, "PNG");
}

void PutLittleEndian(QByteArray& into, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) into.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Windows' icon file: one entry per size, each holding that size's PNG as it is (Windows reads
// PNG entries since Vista). A width or height of 256 is written as 0.
bool WriteIco(const QString& path, const QList<QPair<int, QByteArray>>& pngs) {
  QByteArray ico;
  PutLittleEndian(ico, 0, 2);  // reserved
  PutLittleEndian(ico, 1, 2);  // an icon, not a cursor
  PutLittleEndian(ico, static_cast<std::uint32_t>(pngs.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pngs.size());
  for (const auto& [size, png] : pngs) {
    PutLittleEndian(ico, size >= 256 ? 0 : static_cast<std::uint32_t>(size), 1);
    PutLittleEndian(ico, size >= 256 ? 0 : static_cast<std::uint32_t>(size), 1);
    PutLittleEndian(ico, 0, 1);   // no palette
    PutLittleEndian(ico, 0, 1);   // reserved
    PutLittleEndian(ico, 1, 2);   // planes
    PutLittleEndian(ico, 32, 2);  // bits per pixel
    PutLittleEndian(ico, static_cast<std::uint32_t>(png.size()), 4);
    PutLittleEndian(ico, offset, 4);
    offset += static_cast<std::uint32_t>(png.size());
  }
  for (const auto& entry : pngs) ico += entry.second;
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ico) == ico.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    zelvano::OpenStandardDescriptors();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_icon: %s\n", error.what());
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT_FOLDER\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  bool ok = QDir().mkpath(root + QStringLiteral("/scalable/apps")) &&
            WriteSvg(root + QStringLiteral("/scalable/apps/%1.svg").arg(QLatin1String(kName)));
  QList<QPair<int, QByteArray>> pngs;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString folder = root + QStringLiteral("/%1x%1/apps").arg(size);
    const QString png = folder + QStringLiteral("/%1.png").arg(QLatin1String(kName));
    ok = ok && QDir().mkpath(folder) && WritePng(png, size);
    QFile written(png);
    ok = ok && written.open(QIODevice::ReadOnly);
    if (ok) pngs.append({size, written.readAll()});
  }
  ok = ok && WriteIco(root + QStringLiteral("/%1.ico").arg(QLatin1String(kName)), pngs);
  if (!ok) std::fprintf(stderr, "make_icon: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
