#include "convert/ShapefileHandles.h"

#include <charconv>

#include "convert/BufferedReadHooks.h"
#include "convert/ConversionError.h"

namespace dravik {
namespace {

// shapelib reads numeric attributes with atof(), which follows the process
// locale; a window toolkit may set one with a decimal comma. Numbers in a
// .dbf always use a full stop.
double AtofClassic(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  double value = 0;
  const char* end = text;
  while (*end != '\0') ++end;
  std::from_chars(text, end, value, std::chars_format::general);
  return negative ? -value : value;
}

SAHooks ReadHooks() {
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  SetBufferedReadHooks(hooks);
  hooks.Atof = AtofClassic;
  // The library's own complaints would go to stderr; the run reports a
  // failure to open or read in its own words instead.
  hooks.Error = [](const char*) {};
  return hooks;
}

}  // namespace

ShpHandlePtr OpenShapeFile(const std::string& baseName) {
  std::string path = baseName + ".shp";
  SAHooks hooks = ReadHooks();
  ShpHandlePtr handle(SHPOpenLL(path.c_str(), "rb", &hooks));
  if (!handle) throw EConversionError("シェープファイルを開けません", path);
  // The run releases each shape before it reads the next, so the library may
  // reuse one shape's memory for every record instead of allocating anew.
  SHPSetFastModeReadObject(handle.get(), 1);
  return handle;
}

DbfHandlePtr OpenAttributeTable(const std::string& baseName) {
  std::string path = baseName + ".dbf";
  SAHooks hooks = ReadHooks();
  DbfHandlePtr handle(DBFOpenLL(path.c_str(), "rb", &hooks));
  if (!handle) throw EConversionError("属性テーブルを開けません", path);
  return handle;
}

}  // namespace dravik
