// The window as drawn, at the screen's scale. At 1x it must be exactly the window it has always
// been (compared pixel for pixel with a reference drawing, drawn on Linux; Windows draws the same
// bitmap strike of the same face, so the same reference holds there); above 1x every caption and value, and
// the error box's text, must be drawn at the scaled size, whole. Which scale a run has comes from
// its environment (QT_SCALE_FACTOR, QT_FONT_DPI), set by CTest; each suite below checks the run
// it is meant for and refuses any other.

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
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "guard/error_box.h"
#include "editor/interface_font.h"
#include "editor/main_form.h"
#include "editor/spin_field.h"
#include "core/team_table.h"

namespace zelvano {
namespace {

qreal ScreenScale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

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
QRect FreeInk(const QString& text, const QFont& font, qreal scale) {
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

// The ink of a control's text as the window draws it: the control drawn with its text and
// without it, compared.
QRect InkIn(QWidget& control, const std::function<void(const QString&)>& setText, const QString& text,
            const QRect& within) {
  const QImage with = Grab(control).copy(within);
  setText(QString());
  const QImage without = Grab(control).copy(within);
  setText(text);
  return Difference(with, without);
}

struct Caption {
  std::string name;
  QWidget* control;
  QString text;
  std::function<void(const QString&)> setText;
  bool titleStrip = false;  // only the strip above the content holds the text

  // The ink of the text as the window draws it, in device pixels.
  QRect Ink() {
    const qreal scale = control->devicePixelRatioF();
    QRect within(QPoint(0, 0), control->size() * scale);
    if (titleStrip) within.setHeight(qRound(QFontMetrics(control->font()).height() * scale));
    return InkIn(*control, setText, text, within);
  }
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

using WindowAboveOneTimes = ScaledWindow;

TEST_F(WindowAboveOneTimes, DrawsEveryCaptionAtTheScaledSizeAndWhole) {
  const qreal scale = ScreenScale();
  ASSERT_GE(scale, 1.5) << "this suite is for a screen above 1x";
  Grab(form_).save(QStringLiteral(ZELVANO_TEST_OUTPUT "/window_scaled.png"));
  const QFont bitmap = InterfaceFont(1.0);
  for (Caption& caption : Captions(form_)) {
    const std::string what = caption.name + " '" + caption.text.toStdString() + "'";
    const QRect shown = caption.Ink();
    const QRect atOne = FreeInk(caption.text, bitmap, 1);
    const QRect whole = FreeInk(caption.text, caption.control->font(), scale);
    ASSERT_FALSE(shown.isEmpty()) << what;
    // 1.8 of 2x; in proportion for other scales.
    EXPECT_GE(shown.height(), 0.9 * scale * atOne.height()) << what << ": glyphs not scaled";
    EXPECT_GE(shown.width(), 0.9 * scale * atOne.width()) << what << ": glyphs not scaled";
    // Nothing cut off: at least as much ink as the text has on its own.
    EXPECT_GE(shown.width(), whole.width() - 1) << what << ": clipped";
    EXPECT_GE(shown.height(), whole.height() - 1) << what << ": clipped";
  }
}

TEST_F(WindowAboveOneTimes, DrawsTheErrorBoxAtTheScaledSize) {
  const qreal scale = ScreenScale();
  ASSERT_GE(scale, 1.5) << "this suite is for a screen above 1x";
  QRect shown;
  QRect atOne;
  QRect whole;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll.stop();
    box->grab().save(QStringLiteral(ZELVANO_TEST_OUTPUT "/error_box_scaled.png"));
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QString text = label->text();
    shown = InkIn(
        *label, [label](const QString& t) { label->setText(t); }, text,
        QRect(QPoint(0, 0), label->size() * label->devicePixelRatioF()));
    atOne = FreeInk(text, label->font(), 1);
    whole = FreeInk(text, label->font(), scale);
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  ShowErrorBox(QStringLiteral("File not found"));
  ASSERT_FALSE(shown.isEmpty()) << "no error box came up";
  EXPECT_GE(shown.height(), 0.9 * scale * atOne.height());
  EXPECT_GE(shown.width(), whole.width() - 1) << "clipped";
  EXPECT_GE(shown.height(), whole.height() - 1) << "clipped";
}

}  // namespace
}  // namespace zelvano
