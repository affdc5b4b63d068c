// A path's extension: the part from the last "." of its last component; and
// its folder. The component separator is "/"; UTF-8 never puts a "." or "/" inside a
// multi-byte character, so a byte scan is safe.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace dravik {

// Position of the extension's ".", or npos when the last component has none.
std::string_view::size_type ExtensionStart(std::string_view path);

std::string RemoveFileExt(std::string_view path);

// Replaces the extension by `extension` ("." included), or appends it.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The folder that holds the last component of `path`, and that component:
// "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
std::pair<std::string, std::string> SplitFolderAndName(std::string_view path);

}  // namespace dravik
