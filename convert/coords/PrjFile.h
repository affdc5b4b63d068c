// The .prj file beside a shapefile: the WKT of its coordinate reference
// system, as ESRI writes it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "convert/coords/CoordinateTransform.h"

namespace dravik {

// A .prj holds a line or two of WKT; a larger one is no such file.
inline constexpr std::size_t kPrjFileLimit = 1024 * 1024;

// Reads `baseName` + ".prj", or + ".PRJ" as shapelib tries its extensions.
// Nothing when neither exists; raises EInOutError when one exists but cannot
// be opened or read, EConversionError when it is no regular file (a FIFO, a
// device) or holds more than kPrjFileLimit bytes.
std::optional<CrsText> ReadPrjFile(const std::string& baseName);

// Whether WKT (version 1, as in .prj files, or 2) describes a geographic CRS,
// told by its first keyword.
bool IsGeographicWkt(std::string_view wkt);

}  // namespace dravik
