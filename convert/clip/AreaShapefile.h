// The area a drawing is cut to, given as a polygon shapefile: the union of
// its polygons, in the drawing's coordinate system.
#pragma once

#include <atomic>
#include <string>

#include "convert/clip/ClipArea.h"

namespace dravik {

// The union of every polygon of `areaShapefile` (its .shp path), reprojected
// from the system its .prj names into `toCrs` unless that is empty. Raises
// EConversionError naming the file when it is no polygon shapefile, holds no
// polygon with an area, a record cannot be read or a vertex cannot be
// reprojected; ENoSourceCrs naming its .prj when `toCrs` is given and it has
// none; EInOutError when a read fails; EConversionCancelled when `stop` is
// set.
ClipArea ReadClipArea(const std::string& areaShapefile, const std::string& toCrs,
                      const std::atomic<bool>* stop);

}  // namespace dravik
