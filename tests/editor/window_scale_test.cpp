// The window as drawn, at the screen's scale. At 1x it must be exactly the window it has always
// been (compared pixel for pixel with a reference drawing, drawn on Linux; Windows draws the same
// bitmap strike of the same face, so the same reference holds there); above 1x every caption and
// value, and the error box's text, must be drawn at the scaled size, whole, and the portraits by
// whole multiples or smoothly. On Windows, where the window lays itself out at the monitor's DPI,
// each glyph must also be the one GDI itself draws for that face at that size, which a bitmap
// strike stretched by a fraction never is. Which scale a run has comes from its environment
// (QT_SCALE_FACTOR, QT_FONT_DPI, or Wine's LogPixels), set by CTest; each suite below checks the
// run it is meant for and refuses any other.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "guard/error_box.h"
#include "editor/interface_font.h"
#include "editor/main_form.h"
#include "editor/portrait_image.h"
#include "editor/screen_scale.h"
#include "editor/spin_field.h"
#include "core/team_table.h"

namespace zelvano {
namespace {

// How many device pixels a 1x pixel of the window takes, whoever scales it.
qreal ScreenScale() { return DrawingScale(QGuiApplication::primaryScreen()); }

// The bounding box, in device pixels, of the pixels where two drawings of the same size differ.
QRect Difference(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The ink of `text` drawn on its own in `font` at `scale`, in device pixels: what the text looks
// like when nothing can cut it off.
QRect FreeInk(const QString& text, const QFont& given, qreal scale) {
  // A control's font leaves what it inherits unresolved, and a painter would fill that in from
  // the application's font.
  QFont font = given;
  font.setResolveMask(QFont::AllPropertiesResolved);
  const QFontMetrics metrics(font);
  const QSize logical(metrics.horizontalAdvance(text) + 40, metrics.height() + 40);
  QImage blank((QSizeF(logical) * scale).toSize(), QImage::Format_RGB32);
  blank.setDevicePixelRatio(scale);
  blank.fill(Qt::white);
  QImage drawn = blank;
  {
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(20, 20 + metrics.ascent()), text);
  }
  return Difference(blank, drawn);
}

using Pixels = std::set<std::pair<int, int>>;  // (x, y) in device pixels

// The pixels where two drawings of the same size differ.
Pixels DifferingPixels(const QImage& a, const QImage& b) {
  Pixels pixels;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) pixels.emplace(x, y);
  return pixels;
}

// The ink of a control's text as the window draws it: the control drawn with its text and
// without it, compared.
Pixels InkPixelsIn(QWidget& control, const std::function<void(const QString&)>& setText, const QString& text,
                   const QRect& within) {
  const QImage with = Grab(control).copy(within);
  setText(QString());
  const QImage without = Grab(control).copy(within);
  setText(text);
  return DifferingPixels(with, without);
}

QRect Box(const Pixels& pixels) {
  QRect box;
  for (const auto& [x, y] : pixels) box |= QRect(x, y, 1, 1);
  return box;
}

QRect InkIn(QWidget& control, const std::function<void(const QString&)>& setText, const QString& text,
            const QRect& within) {
  return Box(InkPixelsIn(control, setText, text, within));
}

struct Caption {
  std::string name;
  QWidget* control;
  QString text;
  std::function<void(const QString&)> setText;
  bool titleStrip = false;  // only the strip above the content holds the text

  // The ink of the text as the window draws it, in device pixels.
  Pixels InkPixels() {
    const qreal scale = control->devicePixelRatioF();
    QRect within(QPoint(0, 0), control->size() * scale);
    if (titleStrip) within.setHeight(qRound(QFontMetrics(control->font(), control).height() * scale));
    return InkPixelsIn(*control, setText, text, within);
  }
  QRect Ink() { return Box(InkPixels()); }
};

// Every text the window shows once a ROM is open, with a way to take it away for a moment.
std::vector<Caption> Captions(TMainForm& form) {
  std::vector<Caption> captions;
  for (auto* label : form.findChildren<QLabel*>())
    if (!label->text().isEmpty())  // the portraits are labels too
      captions.push_back({label->objectName().toStdString(), label, label->text(),
                          [label](const QString& text) { label->setText(text); }});
  // Without its title a group box moves its frame, so its title is hidden in its background's
  // colour (the form's button face) instead; that hides its children's captions too, so only
  // the title's strip counts.
  for (auto* box : form.findChildren<QGroupBox*>())
    captions.push_back({box->objectName().toStdString(), box, box->title(),
                        [box](const QString& text) {
                          QPalette palette = box->parentWidget()->palette();
                          if (text.isEmpty()) palette.setColor(QPalette::WindowText, palette.color(QPalette::Button));
                          box->setPalette(palette);
                        },
                        true});
  for (auto* button : form.findChildren<QPushButton*>())
    captions.push_back({button->objectName().toStdString(), button, button->text(),
                        [button](const QString& text) { button->setText(text); }});
  auto* list = form.findChild<QComboBox*>(QStringLiteral("TeamSelect"));
  captions.push_back({"TeamSelect", list, list->currentText(),
                      [list](const QString& text) { list->setItemText(list->currentIndex(), text); }});
  for (int k = 1; k <= kTeamRecordSize; ++k) {
    SpinField* field = form.CharacteristicsEdit(k);
    captions.push_back({field->objectName().toStdString(), field, field->text(),
                        [field](const QString& text) { field->setText(text); }});
  }
  return captions;
}

class ScaledWindow : public ::testing::Test {
protected:
  // The program's own look (its application object sets it).
  static void SetUpTestSuite() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows"))); }

  void SetUp() override {
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    form_.OpenRomFile(QStringLiteral(ZELVANO_DEMO_ROM));
    ASSERT_EQ(form_.CharacteristicsEdit(1)->text(), QStringLiteral("90")) << "the demo ROM did not open";
    QApplication::processEvents();
  }

  TMainForm form_;
};

using WindowAtOneTimes = ScaledWindow;

TEST_F(WindowAtOneTimes, IsDrawnPixelForPixelAsTheReference) {
  ASSERT_EQ(ScreenScale(), 1.0) << "this suite is for a screen at 1x";
  const QImage drawn = Grab(form_);
  const QString kept = QStringLiteral(ZELVANO_TEST_OUTPUT "/window_1x.png");
  drawn.save(kept);
  const QImage reference = QImage(QStringLiteral(ZELVANO_WINDOW_REFERENCE)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull());
  ASSERT_EQ(drawn.size(), reference.size());
  EXPECT_EQ(Difference(drawn, reference), QRect())
      << "the 1x window differs from the reference; see " << kept.toStdString();
}

// Each text on its own, so a failure names the caption drawn otherwise. The reference is
// Linux's window, and Windows' GDI draws the same 13-pixel strike of the same face, so the
// captions match there too, glyph for glyph.
TEST_F(WindowAtOneTimes, DrawsEveryCaptionGlyphForGlyphAsTheReference) {
  ASSERT_EQ(ScreenScale(), 1.0) << "this suite is for a screen at 1x";
  const QImage drawn = Grab(form_);
  const QImage reference = QImage(QStringLiteral(ZELVANO_WINDOW_REFERENCE)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(drawn.size(), reference.size());
  std::vector<Caption> captions = Captions(form_);
  ASSERT_GE(captions.size(), 30u);
  for (Caption& caption : captions) {
    const QRect place(caption.control->mapTo(&form_, QPoint(0, 0)), caption.control->size());
    ASSERT_FALSE(caption.Ink().isEmpty()) << caption.name << " shows no text";
    EXPECT_EQ(Difference(drawn.copy(place), reference.copy(place)), QRect())
        << caption.name << " '" << caption.text.toStdString() << "' is drawn otherwise than in the reference";
  }
}

// The reference was drawn with the bitmap face; the window must still pick exactly that face.
TEST_F(WindowAtOneTimes, DrawsEveryCaptionInTheBitmapFace) {
  const QFont bitmap = InterfaceFont(1.0);
  for (Caption& caption : Captions(form_)) {
    EXPECT_EQ(caption.control->font(), bitmap) << caption.name;
    EXPECT_EQ(caption.Ink().size(), FreeInk(caption.text, bitmap, 1).size())
        << caption.name << " '" << caption.text.toStdString() << "'";
  }
}

#ifdef _WIN32
// The size GDI gives an 8-point font where a 1x pixel is `scale` device pixels: 8 points at
// 96 DPI times the scale, rounded as Qt rounds it.
int EightPointPixels(qreal scale) { return qRound(8 * 96.0 * scale / 72.0); }

// What GDI itself draws for `character` in `family` at `pixels` of character height, with the
// LOGFONT Qt's GDI engine makes for such a font: the pixels, relative to the pen's place on the
// baseline.
Pixels GdiGlyph(QChar character, const QString& family, int pixels) {
  constexpr int kSide = 128;
  constexpr int kOrigin = 32;
  HDC dc = ::CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  ::PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
  LOGFONTW logFont{};
  logFont.lfHeight = -pixels;
  logFont.lfWeight = FW_DONTCARE;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  family.left(LF_FACESIZE - 1).toWCharArray(logFont.lfFaceName);
  HFONT font = ::CreateFontIndirectW(&logFont);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  const wchar_t wide = static_cast<wchar_t>(character.unicode());
  ::TextOutW(dc, kOrigin, kOrigin * 2, &wide, 1);
  ::GdiFlush();
  Pixels glyph;
  const auto* pixel = static_cast<const quint32*>(bits);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if ((pixel[y * kSide + x] & 0xffffff) != 0xffffff) glyph.emplace(x - kOrigin, y - kOrigin * 2);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return glyph;
}

Pixels Placed(const Pixels& glyph, int x, int y) {
  Pixels placed;
  for (const auto& [gx, gy] : glyph) placed.emplace(gx + x, gy + y);
  return placed;
}

bool Within(const Pixels& part, const Pixels& whole) {
  for (const auto& pixel : part)
    if (whole.count(pixel) == 0) return false;
  return true;
}

// Whether `ink`, a caption drawn in `control`'s font, is glyph for glyph what GDI draws for that
// face at that size, each glyph where the window's layout puts it (give or take a pixel of
// rounding); otherwise says where it differs. A bitmap strike stretched by a fraction has other
// pixels than any strike GDI draws.
bool DrawnAsGdiDrawsIt(const Pixels& ink, const QString& text, const QWidget& control, std::string* why) {
  const QFontInfo font = control.fontInfo();
  QTextLayout layout(text, control.font(), &control);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1 || runs.constFirst().positions().size() != text.size()) {
    *why = "not one glyph a character";
    return false;
  }
  const QList<QPointF> positions = runs.constFirst().positions();
  Pixels drawn;
  std::pair<int, int> origin{0, 0};
  bool first = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const Pixels glyph = GdiGlyph(text[i], font.family(), font.pixelSize());
    if (glyph.empty()) continue;  // a space
    std::vector<std::pair<int, int>> candidates;
    if (first) {
      // The first glyph is wherever the caption's alignment put it, its ink leftmost.
      const QRect box = Box(ink);
      const int x = box.left() - Box(glyph).left();
      for (int y = box.top() - 64; y <= box.bottom() + 64; ++y) candidates.emplace_back(x, y);
    } else {
      const int x = origin.first + qRound(positions[i].x() - positions[0].x());
      for (const int dx : {0, -1, 1}) candidates.emplace_back(x + dx, origin.second);
    }
    bool found = false;
    for (const auto& [x, y] : candidates) {
      const Pixels placed = Placed(glyph, x, y);
      if (!Within(placed, ink)) continue;
      if (first) origin = {x - qRound(positions[i].x() - positions[0].x()), y};
      drawn.insert(placed.begin(), placed.end());
      found = true;
      break;
    }
    if (!found) {
      *why = "'" + QString(text[i]).toStdString() + "' (character " + std::to_string(i + 1) + ") is not GDI's " +
             font.family().toStdString() + " at " + std::to_string(font.pixelSize()) + " pixels";
      return false;
    }
    first = false;
  }
  if (drawn != ink) {
    *why = "ink beyond GDI's glyphs of " + font.family().toStdString() + " at " + std::to_string(font.pixelSize()) +
           " pixels";
    return false;
  }
  return true;
}
#endif

using WindowAboveOneTimes = ScaledWindow;

TEST_F(WindowAboveOneTimes, DrawsEveryCaptionAtTheScaledSizeAndWhole) {
  const qreal scale = ScreenScale();
  ASSERT_GT(scale, 1.0) << "this suite is for a screen above 1x";
  // A field being edited shows a blinking cursor beside its text.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  // Kept as a person would see it, named by the scale (window_at_150.png).
  Grab(form_).save(QStringLiteral(ZELVANO_TEST_OUTPUT "/window_at_%1.png").arg(qRound(scale * 100)));
#ifndef _WIN32
  const QFont bitmap = InterfaceFont(1.0);
#endif
  for (Caption& caption : Captions(form_)) {
    const std::string what = caption.name + " '" + caption.text.toStdString() + "'";
    const Pixels ink = caption.InkPixels();
    const QRect shown = Box(ink);
    const QRect whole = FreeInk(caption.text, caption.control->font(), caption.control->devicePixelRatioF());
    ASSERT_FALSE(shown.isEmpty()) << what;
#ifdef _WIN32
    // The window lays itself out at the monitor's DPI, so GDI draws its font at the scaled size.
    EXPECT_EQ(caption.control->fontInfo().pixelSize(), EightPointPixels(scale)) << what << ": not 8 points scaled";
    std::string why;
    EXPECT_TRUE(DrawnAsGdiDrawsIt(ink, caption.text, *caption.control, &why)) << what << ": " << why;
#else
    const QRect atOne = FreeInk(caption.text, bitmap, 1);
    // 1.8 of 2x; in proportion for other scales.
    EXPECT_GE(shown.height(), 0.9 * scale * atOne.height()) << what << ": glyphs not scaled";
    EXPECT_GE(shown.width(), 0.9 * scale * atOne.width()) << what << ": glyphs not scaled";
#endif
    // Nothing cut off: at least as much ink as the text has on its own.
    EXPECT_GE(shown.width(), whole.width() - 1) << what << ": clipped";
    EXPECT_GE(shown.height(), whole.height() - 1) << what << ": clipped";
  }
}

// Each portrait as drawn: every pixel of the picture a block of whole pixels where the scale is
// a whole number, otherwise smoothly scaled, never nearest pixels repeated unevenly.
TEST_F(WindowAboveOneTimes, DrawsThePortraitsByWholeMultiplesOrSmoothly) {
  const qreal scale = ScreenScale();
  ASSERT_GT(scale, 1.0) << "this suite is for a screen above 1x";
  const bool wholeMultiple = std::abs(scale - std::round(scale)) < 1e-9;
  for (int m = 1; m <= kMembersPerTeam; ++m) {
    PortraitImage* portrait = form_.TeamMemberImg(m);
    const QImage picture = portrait->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull()) << m;
    const QImage drawn = Grab(*portrait);
    const QSize size(qRound(picture.width() * scale), qRound(picture.height() * scale));
    const QRect area = QRect(QPoint(0, 0), size).intersected(drawn.rect());
    ASSERT_GE(drawn.width(), qRound(portrait->width() * portrait->devicePixelRatioF())) << m;
    if (wholeMultiple) {
      const int k = qRound(scale);
      for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
          ASSERT_EQ(drawn.pixel(x, y), picture.pixel(x / k, y / k)) << "portrait " << m << " at " << x << "," << y;
    } else {
      const QImage smooth = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QImage nearest = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      EXPECT_EQ(Difference(drawn.copy(area), smooth.copy(area)), QRect()) << "portrait " << m << " not smooth";
      EXPECT_NE(Difference(drawn.copy(area), nearest.copy(area)), QRect()) << "portrait " << m << " uneven";
    }
  }
}

TEST_F(WindowAboveOneTimes, DrawsTheErrorBoxAtTheScaledSize) {
  const qreal scale = ScreenScale();
  ASSERT_GT(scale, 1.0) << "this suite is for a screen above 1x";
  QRect shown;
  QRect atOne;
  QRect whole;
  int pixelSize = 0;
  qreal expectedPixelSize = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll.stop();
    box->grab().save(QStringLiteral(ZELVANO_TEST_OUTPUT "/error_box_at_%1.png").arg(qRound(scale * 100)));
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QString text = label->text();
    shown = InkIn(
        *label, [label](const QString& t) { label->setText(t); }, text,
        QRect(QPoint(0, 0), label->size() * label->devicePixelRatioF()));
    atOne = FreeInk(text, label->font(), 1);
    whole = FreeInk(text, label->font(), label->devicePixelRatioF());
    pixelSize = label->fontInfo().pixelSize();
    expectedPixelSize = label->font().pointSizeF() * 96.0 * LayoutScale(label->screen()) / 72.0;
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  ShowErrorBox(QStringLiteral("File not found"));
  ASSERT_FALSE(shown.isEmpty()) << "no error box came up";
#ifdef _WIN32
  // At the monitor's DPI, its font's point size takes that many pixels.
  EXPECT_NEAR(pixelSize, expectedPixelSize, 0.5);
  (void)atOne;
#else
  (void)pixelSize;
  (void)expectedPixelSize;
  EXPECT_GE(shown.height(), 0.9 * scale * atOne.height());
#endif
  EXPECT_GE(shown.width(), whole.width() - 1) << "clipped";
  EXPECT_GE(shown.height(), whole.height() - 1) << "clipped";
}

}  // namespace
}  // namespace zelvano

// As the program starts Qt: on Windows the window lays itself out at the monitor's DPI.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", ZELVANO_HEADLESS_PLATFORM);
  ::testing::InitGoogleTest(&argc, argv);
  zelvano::PrepareScreenScaling();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
