// Whether a shapefile's coordinates are latitude and longitude, which make a
// drawing in degrees that a CAD user cannot measure, and the warning that
// says so with the zone to convert into.
#pragma once

#include <optional>
#include <string>

#include "convert/coords/CoordinateTransform.h"

namespace dravik {

enum class DegreesEvidence {
  kNone,
  kGeographicPrj,  // the .prj describes a geographic CRS
  kBoxWithoutPrj,  // no .prj, and the box lies within ±180 / ±90
};

// From the shapefile's .prj (nothing: there is none) and its box.
DegreesEvidence FindDegrees(const std::optional<CrsText>& prj, const Box& box);

// From the .prj beside `baseName` and the box. A .prj that cannot be read
// gives no evidence: the answer only ever adds advice.
DegreesEvidence FindDegrees(const std::string& baseName, const Box& box) noexcept;

// The log's warning for data in degrees, with the zone proposed for the
// box's centre.
std::string DegreesWarning(DegreesEvidence evidence, const Box& box);

}  // namespace dravik
