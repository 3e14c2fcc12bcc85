#include "editor/interface_font.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <optional>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zelvano {

namespace {

struct Face {
  const char* family;
  const char* file;
};

// fonts-wine's bitmap re-creation of MS Sans Serif, with strikes for the 1x sizes only, and its
// scalable Tahoma, the face that takes MS Sans Serif's place at larger sizes.
constexpr Face kBitmapFace{"MS Sans Serif", "ms_sans_serif.ttf"};
constexpr Face kScalableFace{"Tahoma", "tahoma.ttf"};

constexpr int kPointSize = 8;

// Where a face's file is: beside the program, where the build and the package put (links to)
// fonts-wine's files, since fontconfig does not index them; nowhere on Windows, which has both
// faces itself. The one place to choose per platform.
std::optional<QString> FaceFile(const Face& face) {
#ifdef Q_OS_WIN
  (void)face;
  return std::nullopt;
#else
  return QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/") + QLatin1String(face.file);
#endif
}

void Load(const Face& face) {
  // The system's own face needs no stand-ins: on Windows a stand-in that is not installed makes
  // Qt enumerate every face on the system when the window's font is first resolved.
  const std::optional<QString> file = FaceFile(face);
  if (!file || QFontDatabase::addApplicationFont(*file) >= 0) return;
  // Without it the captions still have to fit their labels, so prefer narrow faces.
  QStringList standIns{QStringLiteral("DejaVu Sans Condensed")};
  if (&face == &kBitmapFace) standIns.prepend(QLatin1String(kScalableFace.family));
  QFont::insertSubstitutions(QLatin1String(face.family), standIns);
}

// Each face is loaded once, when first asked for: a 1x window never reads the scalable one.
void LoadOnce(const Face& face) {
  if (&face == &kBitmapFace) {
    static const bool loaded = (Load(kBitmapFace), true);
    (void)loaded;
  } else {
    static const bool loaded = (Load(kScalableFace), true);
    (void)loaded;
  }
}

QFont PointFont(const QString& family) {
  QFont font;
  font.setFamilies({family});
  font.setPointSize(kPointSize);
  return font;
}

#ifdef Q_OS_WIN
// The character height GDI gives an 8-point font at `scale` times 96 DPI, as Qt rounds it.
int PixelSize(qreal scale) { return qRound(kPointSize * 96.0 * scale / 72.0); }

// Whether the system's MS Sans Serif has a strike of `pixels` character height. Windows loads
// the strikes made for its DPI (sserife.fon up to 108 DPI, sseriff.fon above), so at 125 % it
// has the 8-point one and at 150 % the one for 8 points there, and above that none.
bool HasStrike(int pixels) {
  QFont font(QLatin1String(kBitmapFace.family));
  font.setPixelSize(pixels);
  const QFontInfo found(font);
  return found.family() == QLatin1String(kBitmapFace.family) && found.pixelSize() == pixels;
}

// The scalable face this Windows substitutes for "MS Shell Dlg", the dialog face that was MS
// Sans Serif: Microsoft Sans Serif, its TrueType successor, on Windows; Tahoma under Wine. Read,
// never written.
QString DialogFace() {
  wchar_t face[LF_FACESIZE] = {};
  DWORD size = sizeof face;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                     L"MS Shell Dlg", RRF_RT_REG_SZ, nullptr, face, &size) == ERROR_SUCCESS &&
      face[0] != L'\0')
    return QString::fromWCharArray(face);
  return QLatin1String(kScalableFace.family);
}
#endif

}  // namespace

QFont InterfaceFont(qreal scale) {
  if (scale <= 1.0) {
    LoadOnce(kBitmapFace);
    return PointFont(QLatin1String(kBitmapFace.family));
  }
#ifdef Q_OS_WIN
  if (HasStrike(PixelSize(scale))) return PointFont(QLatin1String(kBitmapFace.family));
  static const QString dialogFace = DialogFace();
  return PointFont(dialogFace);
#else
  LoadOnce(kScalableFace);
  return PointFont(QLatin1String(kScalableFace.family));
#endif
}

}  // namespace zelvano
