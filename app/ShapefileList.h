// Several shapefiles in the shapefile box, written as the Windows file
// dialog writes a multiple selection: each path in double quotes, separated
// by blanks ("/data/roads.shp" "/data/rivers.shp"). One path stands alone,
// unquoted, as it always did.
#pragma once

#include <QString>
#include <QStringList>

namespace dravik {

// The paths of a text that names two or more shapefiles, each in quotes;
// empty for any other text, which is one path as it stands.
QStringList SeveralShapefiles(const QString& text);

// The text that names `paths`: the path alone for one, else each quoted.
QString ShapefilesText(const QStringList& paths);

// The drawing of `shapefile`: in `folder` under the shapefile's name, or
// beside it when `folder` is empty.
QString DrawingOf(const QString& shapefile, const QString& folder);

}  // namespace dravik
