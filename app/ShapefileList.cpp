/*
 * Turns the text of the shapefile box into a list of paths and back, and names the drawing made
 * from a shapefile. Two or more nonempty paths without a double quote in them survive the round
 * trip through ShapefilesText and SeveralShapefiles.
 */
#include "app/ShapefileList.h"

#include "convert/checks/SharedDrawings.h"
#include "rtl/PathExt.h"

namespace dravik {

QStringList SeveralShapefiles(const QString& text) {
  QStringList paths;
  qsizetype at = 0;
  for (;;) {
    while (at < text.size() && text[at].isSpace()) ++at;
    if (at == text.size()) break;
    if (text[at] != QLatin1Char('"')) return {};
    const qsizetype close = text.indexOf(QLatin1Char('"'), at + 1);
    if (close <= at + 1) return {};  // unclosed, or an empty name
    // For "a" "b", at is 0 and close is 2, so one character from index 1 is taken and the scan
    // goes on at 3.
    paths << text.mid(at + 1, close - at - 1);
    at = close + 1;
  }
  return paths.size() > 1 ? paths : QStringList();
}

QString ShapefilesText(const QStringList& paths) {
  if (paths.size() == 1) return paths.front();
  QStringList quoted;
  for (const QString& path : paths) quoted << QLatin1Char('"') + path + QLatin1Char('"');
  return quoted.join(QLatin1Char(' '));
}

QString DrawingOf(const QString& shapefile, const QString& folder) {
  const std::string path = shapefile.toStdString();
  return QString::fromStdString(folder.isEmpty() ? ChangeFileExt(path, ".dxf")
                                                 : DrawingInFolder(path, folder.toStdString()));
}

}  // namespace dravik
