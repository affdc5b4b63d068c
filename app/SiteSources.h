// The sources of a drawing of several, as the window keeps them: the paths of
// the shapefile box in their order, each with the settings chosen for it in
// the list.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "convert/site/SiteProject.h"

namespace dravik {

// The drawing proposed for one drawing of several sources: beside the first,
// under its name with "_site" (/data/roads.shp: /data/roads_site.dxf).
QString SiteDrawingOf(const QString& firstSource);

// A source for each of `paths` in their order, with the settings `kept` holds
// for its path (each kept entry serves one path, so a path listed twice can
// have two), or none.
std::vector<SiteSource> KeptSources(const QStringList& paths, const std::vector<SiteSource>& kept);

}  // namespace dravik
