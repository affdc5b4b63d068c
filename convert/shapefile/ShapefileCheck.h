// Checks made on a shapefile's files before shapelib reads them, so that a
// damaged file gives a clear error instead of undefined behaviour.
#pragma once

#include <string>

namespace dravik {

// Raises EConversionError when the files under `baseName` cannot be read
// safely (one of them is no regular file, or is damaged), naming that file,
// EMissingIndexFile when the main file has no index (unless
// `indexRestored`: the run reads one rebuilt from the main file), and
// EInOutError when one that is there cannot be opened or read (a folder,
// no permission, a read error).
void CheckShapefileBeforeOpening(const std::string& baseName, bool indexRestored = false);

}  // namespace dravik
