// Draws the editor's portraits: for each team a folder of five 26 x 31 bitmaps, 01.bmp to 05.bmp,
// each member with a face and hair of its own, the team's shirt colour and its number.
// Usage: make_portraits OUTPUT_FOLDER

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <cstdio>

#include "core/portrait_path.h"
#include "host/standard_descriptors.h"
#include "core/team_table.h"

namespace {

constexpr int kWidth = 26;
constexpr int kHeight = 31;

struct TeamLook {
  QColor background;
  QColor shirt;
};

constexpr std::array<std::array<int, 6>, zelvano::kTeamCount> kTeamColours = {{
    {200, 220, 255, 230, 40, 40},   // red shirts on sky
    {255, 240, 200, 240, 190, 20},  // gold on cream
    {210, 210, 230, 30, 60, 170},   // navy on grey
    {210, 240, 210, 30, 140, 60},   // green on mint
    {240, 215, 240, 120, 40, 150},  // purple on pink
}};

constexpr std::array<std::array<int, 3>, 5> kHairColours = {
    {{40, 30, 20}, {90, 50, 20}, {20, 20, 20}, {150, 100, 40}, {60, 40, 30}}};

// A 3 x 5 pixel digit, rows top to bottom, bit 2 the left column.
constexpr std::array<std::array<int, 5>, 6> kDigits = {
    {{0, 0, 0, 0, 0}, {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6}, {5, 5, 7, 1, 1}, {7, 4, 6, 1, 6}}};

void DrawDigit(QImage& image, int digit, int left, int top, QRgb colour) {
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 3; ++column)
      if (kDigits[digit][row] & (4 >> column)) image.setPixel(left + column, top + row, colour);
}

QImage Portrait(int team, int member) {
  const auto& c = kTeamColours[team];
  const QColor background(c[0], c[1], c[2]);
  const QColor shirt(c[3], c[4], c[5]);
  const QColor skin = QColor::fromHsv(20 + member * 3, 90 + member * 12, 235 - member * 14);
  const auto& h = kHairColours[(member + team) % 5];
  const QColor hair(h[0], h[1], h[2]);

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(background);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);

  painter.setBrush(shirt);  // shoulders
  painter.drawRect(3, 25, 20, 6);
  painter.drawEllipse(1, 23, 24, 10);
  painter.setBrush(skin);  // neck and face
  painter.drawRect(11, 20, 4, 5);
  painter.drawEllipse(6, 6, 14, 17);

  painter.setBrush(hair);
  switch (member) {
    case 1:  // spiky
      for (int x = 6; x < 20; x += 3)
        painter.drawPolygon(QPolygon({QPoint(x, 10), QPoint(x + 2, 2), QPoint(x + 4, 10)}));
      break;
    case 2:  // flat top
      painter.drawRect(6, 4, 14, 6);
      break;
    case 3:  // long
      painter.drawRect(5, 6, 3, 14);
      painter.drawRect(18, 6, 3, 14);
      painter.drawEllipse(6, 3, 14, 8);
      break;
    case 4:  // cap in the team colour
      painter.setBrush(shirt);
      painter.drawRect(6, 4, 14, 5);
      painter.drawRect(13, 8, 9, 2);
      break;
    default:  // mohawk
      painter.drawRect(11, 1, 4, 9);
      break;
  }
  painter.end();

  const QRgb dark = qRgb(20, 20, 30);
  image.setPixel(10, 13, dark);  // eyes, wider apart for odd members
  image.setPixel(member % 2 ? 16 : 15, 13, dark);
  for (int x = 11; x <= 14; ++x) image.setPixel(x, member == 3 ? 18 : 17, qRgb(150, 40, 40));  // mouth
  DrawDigit(image, member, 1, 1, qRgb(255, 255, 255));
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    zelvano::OpenStandardDescriptors();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_portraits: %s\n", error.what());
    return 1;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_portraits OUTPUT_FOLDER [BUNDLE_FILE]\n");
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  // The page fetches every portrait in one file: the bitmaps back to back, team by team in the
  // core's order, members 1 to 5; each carries its own size, so they split again.
  QByteArray bundle;
  for (int team = 0; team < zelvano::kTeamCount; ++team) {
    const QString folder = QString::fromStdString(zelvano::PortraitFolder(team));
    if (!root.mkpath(folder)) {
      std::fprintf(stderr, "make_portraits: cannot make %s\n", qPrintable(root.filePath(folder)));
      return 1;
    }
    for (int member = 1; member <= zelvano::kMembersPerTeam; ++member) {
      const QString file = root.filePath(QString::fromStdString(zelvano::PortraitPath(team, member)));
      QFile written(file);
      if (!Portrait(team, member).save(file, "BMP") || !written.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_portraits: cannot write %s\n", qPrintable(file));
        return 1;
      }
      bundle += written.readAll();
    }
  }
  if (argc == 3) {
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bundle) != bundle.size()) {
      std::fprintf(stderr, "make_portraits: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
