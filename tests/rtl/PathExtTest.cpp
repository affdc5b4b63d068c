/*
 * Pins how a path is taken apart as text: changing or removing the extension, and splitting the
 * folder from the name. Each test compares whole results, so the untouched part of the path is
 * checked as well.
 */
#include "rtl/PathExt.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(PathExt, ChangesTheExtensionOfTheLastComponent) {
  // Only a dot after the last slash starts an extension, and only the last such dot:
  // "old.maps/roads" gains one, "roads.tar.shp" keeps ".tar". An empty last component, as in
  // "dir.x/", simply receives it.
  const std::pair<const char*, const char*> cases[] = {{"/data/roads.shp", "/data/roads.dxf"},
                                                       {"old.maps/roads", "old.maps/roads.dxf"},
                                                       {"roads.tar.shp", "roads.tar.dxf"},
                                                       {"roads.SHP", "roads.dxf"},
                                                       {"a.表", "a.dxf"},
                                                       {"表.shp", "表.dxf"},
                                                       {"map.txt", "map.dxf"},
                                                       {"", ".dxf"},
                                                       {"a\\b.c", "a\\b.dxf"},
                                                       {"dir.x/", "dir.x/.dxf"}};
  for (auto [path, expected] : cases) EXPECT_EQ(ChangeFileExt(path, ".dxf"), expected) << path;
}

TEST(PathExt, RemovesTheExtension) {
  EXPECT_EQ(RemoveFileExt("/a.b/roads.shp"), "/a.b/roads");
  EXPECT_EQ(RemoveFileExt("/a.b/roads"), "/a.b/roads");
}

TEST(PathExt, SplitsTheFolderFromTheName) {
  using Split = std::pair<std::string, std::string>;
  EXPECT_EQ(SplitFolderAndName("/a/b.dxf"), Split("/a", "b.dxf"));
  // A bare name gives "." and not an empty folder, and a file in the root keeps "/" as its folder.
  EXPECT_EQ(SplitFolderAndName("b.dxf"), Split(".", "b.dxf"));
  EXPECT_EQ(SplitFolderAndName("/b.dxf"), Split("/", "b.dxf"));
  EXPECT_EQ(SplitFolderAndName("a/"), Split("a", ""));
}

}  // namespace
}  // namespace dravik
