/*
 * Checks that a bitmap is refused when its data leaves pixels undefined, and that a failed load
 * gives the right text. Good files come from Qt's own writer through BitmapBytes; odd ones are put
 * together by Bitmap from FromHex and PutLittle. Tests of files go through LoadOutcome, which
 * calls LoadBitmapFile, while tests of layouts hand bytes straight to DecodeWholeBitmap, which
 * answers with a null image instead of a message. The last test joins both, loading undefined
 * pixels from a file.
 */
#include "editor/bitmap_file.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "support/wide_text.h"
#else
#include "support/child_process.h"
#endif
#include "support/named_row.h"
#include "support/system_reason.h"
#include "support/temp_folder.h"

namespace zelvano {
namespace {

using testing::Bytes;
using testing::kNoSuchFile;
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

// Gives the size as "26x31" or the error's text, so one string comparison covers both; an
// exception other than PictureError escapes and fails the test.
std::string LoadOutcome(const std::string& path) {
  try {
    const QImage image = LoadBitmapFile(QString::fromStdString(path));
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
  } catch (const PictureError& error) {
    return error.what();
  }
}

// Qt itself says so on every system.
const std::string kIsAFolder = "Is a directory";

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
  EXPECT_EQ(LoadOutcome(missing), "Cannot open file \"" + missing + "\". " + kNoSuchFile);
  EXPECT_EQ(LoadOutcome(folder_.path().string()),
            "Cannot open file \"" + folder_.path().string() + "\". " + kIsAFolder);
}

#ifdef _WIN32
// Windows' counterpart of a file one may not read: one that another program holds unshared.
TEST_F(BitmapFileTest, FileHeldByAnotherProgramGivesTheSystemsReason) {
  const std::string path = folder_ / "locked.bmp";
  WriteFile(path, BitmapBytes(4, 4));
  const HANDLE held = ::CreateFileW(testing::Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The load has to run while the other handle is still open, so its result is kept and compared
  // after the close.
  const std::string outcome = LoadOutcome(path);
  ::CloseHandle(held);
  EXPECT_EQ(outcome, "Cannot open file \"" + path + "\". " + testing::SystemReason(ERROR_SHARING_VIOLATION));
}
#else
TEST_F(BitmapFileTest, FileItMayNotReadGivesPermissionDenied) {
  const std::string path = folder_ / "locked.bmp";
  WriteFile(path, BitmapBytes(4, 4));
  // Permissions do not bind root, so the load below runs in a child without privileges, and the
  // test is skipped when no such child can be run.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  const auto outcome = testing::RunInChild([&] { return LoadOutcome(path); }, /*unprivileged=*/true);
  if (!outcome) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
  EXPECT_EQ(*outcome, "Cannot open file \"" + path + "\". Permission denied");
}
#endif

TEST_F(BitmapFileTest, DamagedBitmapsAreNotValid) {
  const Bytes whole = BitmapBytes(26, 31);
  struct Damage {
    const char* name;
    Bytes bytes;
  };
  // A bitmap that loads whole is cut at different places: 54 bytes are the 14-byte file header and
  // the 40-byte info header without pixels, and a single lost byte at the end is enough for
  // refusal.
  const Damage cases[] = {
      {"Empty", {}},
      {"NotABitmap", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!',
                           '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"HeaderOnly", Bytes(whole.begin(), whole.begin() + 54)},
      {"CutShortInsideThePixels", Bytes(whole.begin(), whole.end() - 40)},
      {"OneByteShort", Bytes(whole.begin(), whole.end() - 1)},
  };
  for (const Damage& damage : cases) {
    WriteFile(folder_ / "bad.bmp", damage.bytes);
    EXPECT_EQ(LoadOutcome(folder_ / "bad.bmp"), "Bitmap image is not valid") << damage.name;
  }
}

QByteArray FromHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// Writes the low byte first, as bitmap headers store numbers: 40 in 4 bytes becomes 28 00 00 00.
void PutLittle(QByteArray& data, qsizetype at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A bitmap with a 40-byte header: `table` (colours or masks) follows the header, `pixels` lies at
// `pixelsAt` (just after the table when 0).
QByteArray Bitmap(int width, int height, int bits, int compression, const QByteArray& table, const QByteArray& pixels,
                  std::uint32_t pixelsAt = 0) {
  // 14 bytes of file header and 40 of info header; fields not set below stay 0.
  QByteArray data(54, '\0');
  data[0] = 'B';
  data[1] = 'M';
  // 0 stands for straight after the table: two colours of 4 bytes put the pixels at 54 + 8 = 62.
  if (pixelsAt == 0) pixelsAt = static_cast<std::uint32_t>(54 + table.size());
  PutLittle(data, 10, pixelsAt, 4);
  PutLittle(data, 14, 40, 4);
  PutLittle(data, 18, static_cast<std::uint32_t>(width), 4);
  PutLittle(data, 22, static_cast<std::uint32_t>(height), 4);
  PutLittle(data, 26, 1, 2);
  PutLittle(data, 28, static_cast<std::uint32_t>(bits), 2);
  PutLittle(data, 30, static_cast<std::uint32_t>(compression), 4);
  // Only palette images state a colour count, 4 bytes to a colour, so 8 bytes of table give 2;
  // masks are not colours.
  if (bits <= 8 && compression != 3) PutLittle(data, 46, static_cast<std::uint32_t>(table.size() / 4), 4);
  data += table;
  // Pads with zeros up to a pixelsAt beyond the table and would cut the table at a smaller one;
  // with the default it changes nothing.
  data.resize(pixelsAt, '\0');
  data += pixels;
  PutLittle(data, 2, static_cast<std::uint32_t>(data.size()), 4);
  return data;
}

constexpr int kRle8 = 1;
constexpr int kBitFields = 3;
const QByteArray kGreyAndWhite = FromHex("80808000 ffffff00");
const QByteArray kRgbMasks = FromHex("0000ff00 00ff0000 ff000000");

struct UndefinedPixels {
  const char* name;
  QByteArray bytes;
};
using testing::PrintTo;

class BitmapWithUndefinedPixels : public ::testing::TestWithParam<UndefinedPixels> {};

TEST_P(BitmapWithUndefinedPixels, IsNotValid) { EXPECT_TRUE(DecodeWholeBitmap(GetParam().bytes).isNull()); }

// In run-length data a pair is a count and a colour index, 0000 ends a row, 0001 ends the bitmap
// and 0002 jumps by the two bytes that follow; a pixel that is skipped has no defined colour.
// BitFieldsCutShort holds 8 of the 2 * 2 * 4 = 16 bytes it needs. The 9 one-bit pixels of a
// MonochromeCutShort row take 2 bytes, padded to 4, so two rows need 8 and it has 4.
// JustOverTheSideLimit has its full row, 4097 padded to 4100, so it is the width that refuses it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BitmapWithUndefinedPixels,
    ::testing::Values(
        // The three reported files, as they were found.
        UndefinedPixels{"MasksCountedAsPixels",
                        FromHex("424d4600 00000000 00003600 00002800 00000200 00000200 00000100 20000300 00000000 "
                                "0000130b 0000130b 00000000 00000000 00000000 ff0000ff 0000ff00 00001122 3300")},
        UndefinedPixels{"PixelOffsetInsideTheColourTable",
                        FromHex("424d4200 00000000 00003600 00002800 00000200 00000200 00000100 08000000 00000000 "
                                "0000130b 0000130b 00000200 00000000 00000000 0000ffff ff000100 0000")},
        UndefinedPixels{"RunLengthEndOfBitmapOnly",
                        FromHex("424d4000 00000000 00003e00 00002800 00000400 00000400 00000100 08000100 00000000 "
                                "0000130b 0000130b 00000200 00000000 00000000 0000ffff ff000001")},
        UndefinedPixels{"RunLengthDeltaJumpsOverPixels",
                        Bitmap(4, 4, 8, kRle8, kGreyAndWhite, FromHex("0401 0000 0002 0201 0401 0000 0001"))},
        UndefinedPixels{"RunLengthCutShort", Bitmap(4, 4, 8, kRle8, kGreyAndWhite, FromHex("0401 0000 0401"))},
        UndefinedPixels{"RunLengthRowsTooShort",
                        Bitmap(4, 4, 8, kRle8, kGreyAndWhite, FromHex("0201 0000 0201 0000 0201 0000 0201 0001"))},
        UndefinedPixels{"HugeDeclaredRunLength", Bitmap(5600, 5600, 8, kRle8, kGreyAndWhite, FromHex("0001"))},
        UndefinedPixels{"HugeDeclaredUncompressed", Bitmap(0x7fffffff, 0x7fffffff, 32, 0, {}, FromHex("00000000"))},
        UndefinedPixels{"JustOverTheSideLimit", Bitmap(4097, 1, 8, 0, kGreyAndWhite, QByteArray(4100, '\1'))},
        UndefinedPixels{"BitFieldsCutShort", Bitmap(2, 2, 32, kBitFields, kRgbMasks, FromHex("11223300 44556600"))},
        UndefinedPixels{"MonochromeCutShort", Bitmap(9, 2, 1, 0, FromHex("00000000 ffffff00"), FromHex("ff800000"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeBitmap, BitFieldsLoadPixelForPixel) {
  const QImage picture =
      DecodeWholeBitmap(Bitmap(2, 2, 32, kBitFields, kRgbMasks, FromHex("0000ff00 00ff0000 ff000000 ffffff00")));
  ASSERT_FALSE(picture.isNull());
  // Rows run bottom up: the first four bytes are the lower left pixel.
  EXPECT_EQ(picture.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 255, 255));
}

TEST(WholeBitmap, RunLengthCoveringEveryPixelLoadsPixelForPixel) {
  // Rows bottom up: white, grey, a literal grey-white-white-grey, then two runs.
  const QImage picture = DecodeWholeBitmap(
      Bitmap(4, 4, 8, kRle8, kGreyAndWhite, FromHex("0401 0000 0400 0000 0004 00010100 0000 0200 0201 0000 0001")));
  ASSERT_FALSE(picture.isNull());
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  const QRgb white = qRgb(255, 255, 255);
  // Top row first, the reverse of the stream: the closing pairs 0200 0201, two grey and two white,
  // are row 0, and the opening 0401, four white, is row 3.
  const QRgb expected[4][4] = {
      {grey, grey, white, white}, {grey, white, white, grey}, {grey, grey, grey, grey}, {white, white, white, white}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(WholeBitmap, MonochromeWithAnOddWidthLoads) {
  const QImage picture =
      DecodeWholeBitmap(Bitmap(9, 2, 1, 0, FromHex("00000000 ffffff00"), FromHex("ff800000 00000000")));
  ASSERT_FALSE(picture.isNull());
  // A row is 9 bits in 2 bytes, so pixel 8 is the top bit of the second byte: set by 0x80 in the
  // first stored row, which is the lower one, and 0 in the upper.
  EXPECT_EQ(picture.pixel(8, 0), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(8, 1), qRgb(255, 255, 255));
}

TEST_F(BitmapFileTest, ABitmapWithUndefinedPixelsIsNotValidWhenLoaded) {
  // The stream ends the bitmap before any pixel, and loading it shows that LoadBitmapFile refuses
  // what DecodeWholeBitmap does.
  const QByteArray bytes = Bitmap(4, 4, 8, kRle8, kGreyAndWhite, FromHex("0001"));
  WriteFile(folder_ / "rle.bmp", Bytes(bytes.begin(), bytes.end()));
  EXPECT_EQ(LoadOutcome(folder_ / "rle.bmp"), "Bitmap image is not valid");
}

}  // namespace
}  // namespace zelvano
