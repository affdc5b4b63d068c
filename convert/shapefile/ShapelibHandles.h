// shapelib's handles, released on every path. For the shapefile readers
// here alone: nothing else sees shapelib.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <memory>
#include <string>

namespace dravik {

struct ShpCloser {
  void operator()(SHPInfo* h) const noexcept { SHPClose(h); }
};
struct DbfCloser {
  void operator()(DBFInfo* h) const noexcept { DBFClose(h); }
};
struct DiskTreeCloser {
  void operator()(SHPDiskTreeInfo* h) const noexcept { SHPCloseDiskTree(h); }
};
using ShpHandlePtr = std::unique_ptr<SHPInfo, ShpCloser>;
using DbfHandlePtr = std::unique_ptr<DBFInfo, DbfCloser>;
using DiskTreePtr = std::unique_ptr<SHPDiskTreeInfo, DiskTreeCloser>;

struct ShapeDestroyer {
  void operator()(SHPObject* s) const noexcept { SHPDestroyObject(s); }
};
using ShapePtr = std::unique_ptr<SHPObject, ShapeDestroyer>;

// shapelib's hook that opens a file by the name it is given.
using ShapelibOpenHook = SAFile (*)(const char* path, const char* access);

// Opens `baseName` + ".shp" (and its index) read-only, through `open` when
// given instead of by path; raises EInOutError when one of them could not be
// opened or read (ForgetReadFailure), else EConversionError naming the main
// file (`shownPath`, when given, instead) when shapelib gives no handle.
ShpHandlePtr OpenShapelibShapes(const std::string& baseName, const std::string& shownPath = {},
                                ShapelibOpenHook open = nullptr);

// Opens `baseName` + ".dbf" read-only; raises EInOutError when it could not
// be opened or read, else EConversionError naming the file when shapelib
// gives no handle.
DbfHandlePtr OpenShapelibTable(const std::string& baseName);

}  // namespace dravik
