#include "bitmap_file.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "temp_folder.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::RunInChild;
using testing::TempFolder;
using testing::WriteFile;

Bytes BitmapBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return Bytes(data.begin(), data.end());
}

std::string LoadOutcome(const std::string& path) {
  try {
    const QImage image = LoadBitmapFile(QString::fromStdString(path));
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
  } catch (const PictureError& error) {
    return error.what();
  }
}

class BitmapFileTest : public ::testing::Test {
protected:
  TempFolder folder_;
};

TEST_F(BitmapFileTest, LoadsAWholeBitmap) {
  WriteFile(folder_ / "01.bmp", BitmapBytes(26, 31));
  EXPECT_EQ(LoadOutcome(folder_ / "01.bmp"), "26x31");
}

TEST_F(BitmapFileTest, UnreadableFilesGiveTheSystemsReason) {
  const std::string missing = folder_ / "absent.bmp";
  EXPECT_EQ(LoadOutcome(missing), "Cannot open file \"" + missing + "\". No such file or directory");
  EXPECT_EQ(LoadOutcome(folder_.path().string()),
            "Cannot open file \"" + folder_.path().string() + "\". Is a directory");
}

TEST_F(BitmapFileTest, FileItMayNotReadGivesPermissionDenied) {
  const std::string path = folder_ / "locked.bmp";
  WriteFile(path, BitmapBytes(4, 4));
  std::filesystem::permissions(path, std::filesystem::perms::none);
  const auto outcome = RunInChild([&] { return LoadOutcome(path); }, /*unprivileged=*/true);
  if (!outcome) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
  EXPECT_EQ(*outcome, "Cannot open file \"" + path + "\". Permission denied");
}

TEST_F(BitmapFileTest, DamagedBitmapsAreNotValid) {
  const Bytes whole = BitmapBytes(26, 31);
  struct Damage {
    const char* name;
    Bytes bytes;
  };
  const Damage cases[] = {
      {"Empty", {}},
      {"NotABitmap", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!',
                           '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"HeaderOnly", Bytes(whole.begin(), whole.begin() + 54)},
      {"CutShortInsideThePixels", Bytes(whole.begin(), whole.end() - 40)},
      {"OneByteShort", Bytes(whole.begin(), whole.end() - 1)},
  };
  for (const Damage& damage : cases) {
    WriteFile(folder_ / "bad.bmp", damage.bytes);
    EXPECT_EQ(LoadOutcome(folder_ / "bad.bmp"), "Bitmap image is not valid") << damage.name;
  }
}

}  // namespace
}  // namespace zelvano
