// The quadtree index beside a shapefile (.qix, as shapelib and GDAL write
// it): which records may touch a box, so that a run cut to an area reads
// only those.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/coords/CoordinateTransform.h"

namespace dravik {

// The record numbers, ascending, that the .qix beside `baseName` (found as
// every part is, ".qix" then ".QIX") names for `box`, in the shapefile's own
// coordinates: every record whose box touches it, and maybe others. Nothing
// when the index cannot be trusted to name them all: absent, no regular
// file, unreadable, older than the main file (written before the records
// last changed), or naming a record outside [0, recordCount).
std::optional<std::vector<std::int32_t>> RecordsInBox(const std::string& baseName, const Box& box,
                                                      std::int32_t recordCount);

}  // namespace dravik
