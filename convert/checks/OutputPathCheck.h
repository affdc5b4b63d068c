// The outputs of a run must be files of their own: a drawing path that is a
// link, or a hard link, to the shapefile's own files (its .prj and .cpg
// included) would replace them.
#pragma once

#include <string>

namespace dravik {

// Raises EConversionError naming both paths when the drawing or the trace
// file is, through any link, the same file as one of the files of the
// shapefile `baseName` or as each other. Creates nothing.
void CheckOutputsAreNotInputs(const std::string& baseName, const std::string& dxfPath,
                              const std::string& tracePath);

}  // namespace dravik
