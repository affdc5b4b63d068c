/*
 * Joins base names and extensions into candidate paths; PartPaths sets the order, and the other
 * two build on it, with only FindPart asking the disk.
 */
#include "convert/shapefile/ShapefileParts.h"

#include <sys/stat.h>

#include <cctype>
#include <utility>

namespace dravik {

std::array<std::string, 2> PartPaths(const std::string& baseName, std::string_view extension) {
  std::string upper(extension);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return {baseName + std::string(extension), baseName + upper};
}

std::string FindPart(const std::string& baseName, std::string_view extension) {
  std::array<std::string, 2> paths = PartPaths(baseName, extension);
  for (std::string& path : paths) {
    struct stat st {};
    // Any successful stat counts, so a folder is returned too; when both fail, the path returned
    // below names nothing.
    if (::stat(path.c_str(), &st) == 0) return std::move(path);
  }
  return std::move(paths[0]);
}

std::vector<std::string> EveryPartPath(const std::string& baseName) {
  std::vector<std::string> paths;
  for (const std::string_view extension : kShapefilePartExtensions) {
    // Five extensions in two spellings give ten paths, whether or not the files exist.
    for (std::string& path : PartPaths(baseName, extension)) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace dravik
