#include "convert/shapefile/QixIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "convert/shapefile/ShapefileParts.h"
#include "convert/shapefile/ShapelibHandles.h"

namespace dravik {
namespace {

struct FreeIds {
  void operator()(int* ids) const noexcept { std::free(ids); }
};

std::optional<struct stat> StatusOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool Older(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec < b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec < b.st_mtim.tv_nsec;
}

// What the tree names for `box`; nothing when shapelib found no answer,
// which it also gives for a box that touches no record.
std::optional<std::vector<std::int32_t>> Search(SHPDiskTreeInfo* tree, const Box& box) {
  // The tree searches X and Y; the other two bounds are unused.
  double min[4] = {box.minX, box.minY, 0, 0};
  double max[4] = {box.maxX, box.maxY, 0, 0};
  int count = 0;
  const std::unique_ptr<int, FreeIds> ids(SHPSearchDiskTreeEx(tree, min, max, &count));
  if (ids == nullptr || count <= 0) return std::nullopt;
  return std::vector<std::int32_t>(ids.get(), ids.get() + count);
}

}  // namespace

std::optional<std::vector<std::int32_t>> RecordsInBox(const std::string& baseName, const Box& box,
                                                      std::int32_t recordCount) {
  const std::string indexPath = FindPart(baseName, ".qix");
  const std::optional<struct stat> index = StatusOf(indexPath);
  const std::optional<struct stat> shapes = StatusOf(FindPart(baseName, ".shp"));
  if (!index || !shapes || !S_ISREG(index->st_mode) || Older(*index, *shapes)) return std::nullopt;
  // A damaged index is no error to report, only one not to use: shapelib's
  // default hooks would print their complaint to the terminal.
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  hooks.Error = [](const char*) {};
  const DiskTreePtr tree(SHPOpenDiskTree(indexPath.c_str(), &hooks));
  if (tree == nullptr) return std::nullopt;
  std::optional<std::vector<std::int32_t>> records = Search(tree.get(), box);
  if (!records) {
    // No record in the box, or an index that shapelib cannot read: one
    // that names no record anywhere is of no use.
    constexpr double kAll = std::numeric_limits<double>::max();
    if (recordCount > 0 && !Search(tree.get(), {-kAll, -kAll, kAll, kAll})) return std::nullopt;
    return std::vector<std::int32_t>();
  }
  std::sort(records->begin(), records->end());
  records->erase(std::unique(records->begin(), records->end()), records->end());
  if (!records->empty() && (records->front() < 0 || records->back() >= recordCount)) {
    return std::nullopt;
  }
  return records;
}

}  // namespace dravik
