#include "editor/interface_font.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <optional>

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

}  // namespace

QFont InterfaceFont(qreal devicePixelRatio) {
  // Each face is loaded once, when first asked for: a 1x window never reads the scalable one.
  const Face& face = devicePixelRatio <= 1.0 ? kBitmapFace : kScalableFace;
  if (&face == &kBitmapFace) {
    static const bool loaded = (Load(kBitmapFace), true);
    (void)loaded;
  } else {
    static const bool loaded = (Load(kScalableFace), true);
    (void)loaded;
  }
  QFont font;
  font.setFamilies({QLatin1String(face.family)});
  font.setPointSize(8);
  return font;
}

qreal InterfaceScale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

}  // namespace zelvano
