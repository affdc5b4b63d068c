// The records of a source that may touch the area a drawing is cut to, found
// without an index by reading each record once: those whose box, reprojected
// where the run reprojects, meets the area's box. Only the records' boxes are
// looked at, so several readers, each with a handle of its own, can share
// the records between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/clip/ClipArea.h"
#include "convert/coords/CoordinateTransform.h"

namespace dravik {

struct AreaScan {
  std::string baseName;  // the shapefile, without its extension
  bool restoreIndex = false;
  std::int32_t recordCount = 0;  // records 0 to recordCount - 1 are looked at
  const ClipArea* area = nullptr;
  // Null when the run does not reproject. Its records are read by one reader
  // alone, as PROJ's context serves one thread.
  CoordinateTransform* transform = nullptr;
  // How many readers may read at once, the calling thread one of them.
  int readers = 1;
  // The run's stop request, where it has one: the other readers look at it
  // themselves; `check` (below) is the one to raise for it.
  const std::atomic<bool>* stop = nullptr;
};

// The record numbers, ascending, of the records whose box meets the area's,
// and of those that cannot be read, which the run reports when it reads them
// in turn. `check` is called on the calling thread every few milliseconds of
// its reading and once at the end; what it raises ends the scan, every reader
// with it. Raises what a reader raised (EInOutError, EConversionError), the
// first records' first.
std::vector<std::int32_t> RecordsMeetingArea(const AreaScan& scan,
                                             const std::function<void()>& check);

}  // namespace dravik
