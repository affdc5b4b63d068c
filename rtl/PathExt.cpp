/*
 * Splits and rebuilds paths as plain text, without asking the file system; ExtensionStart decides
 * where both extension functions cut.
 */
#include "rtl/PathExt.h"

namespace dravik {

std::string_view::size_type ExtensionStart(std::string_view path) {
  // Whichever of the two comes last decides: "a/b.c" gives 3, "a.b/c" stops at the slash and has
  // no extension.
  auto dot = path.find_last_of("./");
  if (dot == std::string_view::npos || path[dot] != '.') return std::string_view::npos;
  return dot;
}

std::string RemoveFileExt(std::string_view path) {
  // With npos, substr keeps the whole path.
  return std::string(path.substr(0, ExtensionStart(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  std::string result = RemoveFileExt(path);
  result.append(extension);
  return result;
}

std::pair<std::string, std::string> SplitFolderAndName(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

}  // namespace dravik
