/*
 * Names the drawing of several sources and carries their settings over when the list of paths
 * changes.
 */
#include "app/SiteSources.h"

#include <QFileInfo>

namespace dravik {

QString SiteDrawingOf(const QString& firstSource) {
  const QFileInfo file(firstSource);
  // Only the last extension goes: roads.v2.shp gives roads.v2_site.dxf.
  return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("_site.dxf");
}

std::vector<SiteSource> KeptSources(const QStringList& paths, const std::vector<SiteSource>& kept) {
  std::vector<bool> used(kept.size(), false);
  std::vector<SiteSource> sources;
  for (const QString& path : paths) {
    SiteSource source{path.toStdString(), {}, {}};
    for (std::size_t i = 0; i < kept.size(); ++i) {
      // Each kept entry serves once, in order: for paths a, a the first takes the first kept a,
      // the second the next one or empty settings.
      if (used[i] || kept[i].path != source.path) continue;
      used[i] = true;
      source = kept[i];
      break;
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace dravik
