#include "interface_font.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>

namespace zelvano {

void EnsureInterfaceFont() {
  static const bool loaded = [] {
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/ms_sans_serif.ttf");
    if (QFontDatabase::addApplicationFont(file) >= 0) return true;
    // Without it the captions still have to fit their labels, so prefer narrow faces.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    return false;
  }();
  (void)loaded;
}

QFont InterfaceFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif")});
  font.setPointSize(8);
  return font;
}

}  // namespace zelvano
