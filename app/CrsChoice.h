// The coordinate systems a run of the window applies to a shapefile, and
// the words for them: shown on the window before a run and at the head of
// each shapefile's block of the log, whatever they came from (the file's
// .prj, a kept setting, an accepted proposal).
#pragma once

#include <optional>
#include <string>

#include "app/DetailOptions.h"
#include "convert/coords/PlaneZones.h"
#include "convert/inspect/ShapefileSummary.h"

namespace dravik {

// A system as a person reads it: a plane zone or JGD2011's latitude and
// longitude by name, anything else as it was given.
std::string CrsLabel(const std::string& crs);

// A plane zone by its number alone ("IX"), anything else as CrsLabel.
std::string ShortCrsLabel(const std::string& crs);

// The system proposed for a shapefile in degrees, from where its data lies.
ProposedCrs ProposalFor(const ShapefileSummary& summary);

// The systems that `options` apply to the shapefile `summary` describes
// (none read: nothing known of its own system):
// "座標系：JGD2011 → 平面直角座標系 IX 系 (EPSG:6677)", or
// "座標系：変換しない（…のまま）".
std::string AppliedCrsLine(const DrawingOptions& options,
                           const std::optional<ShapefileSummary>& summary);

// `options` with each shapefile in degrees given the system proposed for it
// as its target, and JGD2011 latitude/longitude as its source when it has
// no .prj and no source was chosen: what "each file in its own zone" does.
DrawingOptions WithOwnZone(DrawingOptions options, const ShapefileSummary& summary);

}  // namespace dravik
