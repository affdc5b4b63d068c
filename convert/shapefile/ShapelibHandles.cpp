#include "convert/shapefile/ShapelibHandles.h"

#include "convert/ConversionError.h"
#include "convert/shapefile/BufferedReadHooks.h"
#include "convert/shapefile/ShapefileParts.h"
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

}  // namespace

ShpHandlePtr OpenShapelibShapes(const std::string& baseName, const std::string& shownPath,
                                ShapelibOpenHook open) {
  SAHooks hooks = ReadHooks();
  if (open != nullptr) hooks.FOpen = open;
  ForgetReadFailure();
  // "l": each record's index entry is read from the .shx when the record is,
  // instead of the whole index into memory at once before the first record.
  ShpHandlePtr handle(SHPOpenLL((baseName + ".shp").c_str(), "rbl", &hooks));
  if (!handle) {
    // A file that could not be opened or read (no file handle left, a
    // read error), not the format, is then the cause to report.
    RaiseReadFailure();
    throw EConversionError("シェープファイルを開けません",
                           shownPath.empty() ? FindPart(baseName, ".shp") : shownPath);
  }
  // The run releases each shape before it reads the next, so the library may
  // reuse one shape's memory for every record instead of allocating anew.
  SHPSetFastModeReadObject(handle.get(), 1);
  return handle;
}

DbfHandlePtr OpenShapelibTable(const std::string& baseName) {
  SAHooks hooks = ReadHooks();
  ForgetReadFailure();
  DbfHandlePtr handle(DBFOpenLL((baseName + ".dbf").c_str(), "rb", &hooks));
  if (!handle) {
    RaiseReadFailure();
    throw EConversionError("属性テーブルを開けません", FindPart(baseName, ".dbf"));
  }
  return handle;
}

}  // namespace dravik
