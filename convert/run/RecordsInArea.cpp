#include "convert/run/RecordsInArea.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <thread>

#include "convert/shapefile/RecordParts.h"
#include "convert/shapefile/ShapeFile.h"

namespace dravik {
namespace {

// A reader looks whether to stop after this much work, counted as one per
// record and one per vertex: a few milliseconds.
constexpr std::int64_t kWorkBetweenChecks = 16384;
// Fewer records than this a reader are not worth its handle and thread.
constexpr std::int32_t kRecordsPerReader = 4096;

// Appends to `found` the records of [first, last) that may touch the area;
// stops early, returning false, when `goOn` says so.
bool ScanRecords(const AreaScan& scan, std::int32_t first, std::int32_t last,
                 const std::function<bool()>& goOn, std::vector<std::int32_t>& found) {
  ShapeFile shapes(scan.baseName, scan.restoreIndex);
  std::int64_t workSinceCheck = 0;
  for (std::int32_t i = first; i < last; ++i) {
    const ShapeRecord* read = shapes.Read(i);
    if (read == nullptr || read->vertexCount == 0) {
      if (read == nullptr) found.push_back(i);
      continue;
    }
    std::optional<Box> drawn = BoxOfVertices(*read, {0, read->vertexCount});
    if (scan.transform != nullptr) drawn = scan.transform->TransformBox(*drawn);
    if (!drawn || !scan.area->Misses(*drawn)) found.push_back(i);
    workSinceCheck += 1 + static_cast<std::int64_t>(read->vertexCount);
    if (workSinceCheck >= kWorkBetweenChecks) {
      workSinceCheck = 0;
      if (!goOn()) return false;
    }
  }
  return true;
}

int ReadersFor(const AreaScan& scan) {
  if (scan.transform != nullptr || scan.restoreIndex) return 1;
  return std::clamp(std::min(scan.readers, scan.recordCount / kRecordsPerReader), 1, 64);
}

}  // namespace

std::vector<std::int32_t> RecordsMeetingArea(const AreaScan& scan,
                                             const std::function<void()>& check) {
  const int readers = ReadersFor(scan);
  // Reader k reads the records from start(k) to start(k + 1).
  const auto start = [&](int k) {
    return static_cast<std::int32_t>(std::int64_t{scan.recordCount} * k / readers);
  };
  std::vector<std::vector<std::int32_t>> found(static_cast<std::size_t>(readers));
  std::vector<std::exception_ptr> failures(found.size());
  {
    std::vector<std::jthread> others;
    for (int k = 1; k < readers; ++k) {
      others.emplace_back([&, k](const std::stop_token& stop) {
        const auto goOn = [&] {
          return !stop.stop_requested() &&
                 (scan.stop == nullptr || !scan.stop->load(std::memory_order_relaxed));
        };
        try {
          ScanRecords(scan, start(k), start(k + 1), goOn, found[static_cast<std::size_t>(k)]);
        } catch (...) {
          failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
      });
    }
    // Raising, this thread leaves the others stopped and waited for.
    ScanRecords(
        scan, 0, start(1),
        [&] {
          check();
          return true;
        },
        found[0]);
    // Done, it waits for them to finish their records: leaving the block
    // first would stop them.
    for (std::jthread& other : others) other.join();
  }
  check();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  std::vector<std::int32_t> records = std::move(found[0]);
  for (std::size_t k = 1; k < found.size(); ++k) {
    records.insert(records.end(), found[k].begin(), found[k].end());
  }
  return records;
}

}  // namespace dravik
