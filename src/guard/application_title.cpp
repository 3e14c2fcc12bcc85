/*
 * Derives a caption from a path by string work alone, without touching the disk.
 */
#include "guard/application_title.h"

#include <QCoreApplication>
#include <QDir>

namespace zelvano {

QString ApplicationTitle(const QString& programFilePath) {
  const QString path = QDir::fromNativeSeparators(programFilePath);
  // Without a slash lastIndexOf gives -1, so the whole path is kept.
  QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  // "/opt/ROMTool.v2.exe" gives "ROMTool" here and "Romtool" below.
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

}  // namespace zelvano
