/*
 * Turns coordinate system codes into display text and fills in the systems proposed for a
 * shapefile. Labels come from comparing a code with that of each plane zone, and an unmatched code
 * falls through to the text as given. WithOwnZone takes its target from ProposalFor and edits its
 * own copy of the options.
 */
#include "app/CrsChoice.h"

namespace dravik {

std::string CrsLabel(const std::string& crs) {
  for (const PlaneZone& zone : PlaneZones()) {
    if (crs == PlaneZoneCode(zone)) return PlaneZoneName(zone);
  }
  if (crs == kJgd2011Geographic) return std::string("JGD2011 緯度経度 (") + crs + ")";
  return crs;
}

std::string ShortCrsLabel(const std::string& crs) {
  for (const PlaneZone& zone : PlaneZones()) {
    if (crs == PlaneZoneCode(zone)) return zone.roman;
  }
  return CrsLabel(crs);
}

ProposedCrs ProposalFor(const ShapefileSummary& summary) {
  const Box& box = summary.box;
  // The centre of the bounding box stands for the whole file: minX 139 and maxX 141 give 140.
  return ProposeCrs((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
}

std::string AppliedCrsLine(const DrawingOptions& options,
                           const std::optional<ShapefileSummary>& summary) {
  std::string source;
  if (!options.fromCrs.empty()) {
    source = CrsLabel(options.fromCrs);
  } else if (summary && summary->prjCrsName && !summary->prjCrsName->empty()) {
    source = *summary->prjCrsName;
  } else {
    source = "不明（.prj なし）";
  }
  if (options.toCrs.empty()) return "座標系：変換しない（" + source + " のまま）";
  return "座標系：" + source + " → " + CrsLabel(options.toCrs);
}

DrawingOptions WithOwnZone(DrawingOptions options, const ShapefileSummary& summary) {
  if (summary.degrees == DegreesEvidence::kNone) return options;
  options.toCrs = ProposalFor(summary).code;
  // A chosen source stays, and so does a .prj, even one whose name is empty.
  if (!summary.prjCrsName && options.fromCrs.empty()) options.fromCrs = kJgd2011Geographic;
  return options;
}

}  // namespace dravik
