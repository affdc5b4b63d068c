// Whether two of the drawings a batch writes are one file. Names alone do
// not tell: a folder on exFAT or FAT takes "roads.dxf" and "ROADS.dxf" for
// one name, and a link makes two names one file anywhere. So each name is
// asked of the folder itself: a drawing that is not there yet is created
// empty for the question and removed again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dravik {

// The drawing's name in an output folder: the shapefile's last component
// without its extension (empty for a path that names no file).
std::string DrawingName(const std::string& shapefile);

// The drawing of `shapefile` in `folder`, under its DrawingName.
std::string DrawingInFolder(const std::string& shapefile, const std::string& folder);

// The first two of `paths` (by their indexes) that name one file, each
// path's links followed. A path whose file cannot be looked at nor created
// is left out: converting it will say why.
std::optional<std::pair<std::size_t, std::size_t>> FindSharedFile(
    const std::vector<std::string>& paths);

}  // namespace dravik
