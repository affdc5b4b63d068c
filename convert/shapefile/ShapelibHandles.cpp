#include "convert/shapefile/ShapelibHandles.h"

#include <cerrno>

#include "convert/ConversionError.h"
#include "convert/shapefile/BufferedReadHooks.h"
#include "rtl/InOutError.h"
#include "rtl/NumberParse.h"

namespace dravik {
namespace {

// shapelib reads numeric attributes with atof(), which follows the process
// locale; a window toolkit may set one with a decimal comma. Numbers in a
// .dbf always use a full stop.
double AtofHook(const char* text) {
  return AtofClassic(text);
}

SAHooks ReadHooks() {
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  SetBufferedReadHooks(hooks);
  hooks.Atof = AtofHook;
  // The library's own complaints would go to stderr; the run reports a
  // failure to open or read in its own words instead.
  hooks.Error = [](const char*) {};
  return hooks;
}

// shapelib gives no reason when it gives no handle; the errno of a file that
// could not be opened for want of descriptors survives it. That, not the
// format, is then the cause to report.
void RaiseIfOutOfFileHandles(int err, const std::string& path) {
  if (err == EMFILE || err == ENFILE) throw EInOutError::FromErrno(err, IoOperation::kOpen, path);
}

}  // namespace

ShpHandlePtr OpenShapelibShapes(const std::string& baseName, const std::string& shownPath,
                                ShapelibOpenHook open) {
  std::string path = shownPath.empty() ? baseName + ".shp" : shownPath;
  SAHooks hooks = ReadHooks();
  if (open != nullptr) hooks.FOpen = open;
  errno = 0;
  // "l": each record's index entry is read from the .shx when the record is,
  // instead of the whole index into memory at once before the first record.
  ShpHandlePtr handle(SHPOpenLL((baseName + ".shp").c_str(), "rbl", &hooks));
  if (!handle) {
    RaiseIfOutOfFileHandles(errno, path);
    throw EConversionError("シェープファイルを開けません", path);
  }
  // The run releases each shape before it reads the next, so the library may
  // reuse one shape's memory for every record instead of allocating anew.
  SHPSetFastModeReadObject(handle.get(), 1);
  return handle;
}

DbfHandlePtr OpenShapelibTable(const std::string& baseName) {
  std::string path = baseName + ".dbf";
  SAHooks hooks = ReadHooks();
  errno = 0;
  DbfHandlePtr handle(DBFOpenLL(path.c_str(), "rb", &hooks));
  if (!handle) {
    RaiseIfOutOfFileHandles(errno, path);
    throw EConversionError("属性テーブルを開けません", path);
  }
  return handle;
}

}  // namespace dravik
