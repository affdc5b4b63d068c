// The .prj file beside a shapefile: the WKT of its coordinate reference
// system, as ESRI writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/coords/CoordinateTransform.h"

namespace dravik {

// Reads `baseName` + ".prj", or + ".PRJ" as shapelib tries its extensions.
// Nothing when neither exists; raises EInOutError when one exists but cannot
// be read.
std::optional<CrsText> ReadPrjFile(const std::string& baseName);

// Whether the shapefile under `baseName` has a .prj whose WKT describes
// latitude and longitude (a geographic CRS). False too when the .prj cannot be
// read: the answer only ever adds advice.
bool HasGeographicPrjFile(const std::string& baseName) noexcept;

// Whether WKT (version 1, as in .prj files, or 2) describes a geographic CRS,
// told by its first keyword.
bool IsGeographicWkt(std::string_view wkt);

}  // namespace dravik
