// The files of a shapefile beside its main file, and the one rule for their
// names: each is looked for with its extension in lower case, then in upper
// case ("roads.shx", then "roads.SHX"), as shapelib opens them. Every part
// that the run, its checks and the front ends look for is found here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// The extensions of every file a run may read: the main file, its index, the
// attribute table, the table's code page and the coordinate system.
inline constexpr std::array<std::string_view, 5> kShapefilePartExtensions = {".shp", ".shx", ".dbf",
                                                                             ".cpg", ".prj"};

// `baseName` with `extension` (one of kShapefilePartExtensions) in lower
// case, then in upper case: the order in which they are looked for.
std::array<std::string, 2> PartPaths(const std::string& baseName, std::string_view extension);

// The first of PartPaths that names something (links followed), else the
// lower-case one: the part's path for messages.
std::string FindPart(const std::string& baseName, std::string_view extension);

// PartPaths of every part, in the order of kShapefilePartExtensions.
std::vector<std::string> EveryPartPath(const std::string& baseName);

}  // namespace dravik
