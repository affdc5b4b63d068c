// dravik-convert: the conversion run of the window, for batch work.
#include <langinfo.h>
#include <locale.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "cli/StdoutLog.h"
#include "convert/ConvertShapefile.h"

namespace {

// The user's decimal separator (LC_NUMERIC), without changing the process locale.
std::string UserDecimalSeparator() {
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ".";
  std::string separator = nl_langinfo_l(RADIXCHAR, locale);
  freelocale(locale);
  return separator.empty() ? "." : separator;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Converts an ESRI shapefile (.shp, .shx, .dbf) into an ASCII DXF drawing.",
               "dravik-convert"};
  std::string maxElements;
  std::string layerField;
  std::string shapefile;
  std::string dxf;
  app.add_option("--max-elements", maxElements,
                 "Convert at most this many records (decimal, or hexadecimal after $ or 0x)");
  app.add_option("--layer-field", layerField,
                 "Attribute field whose values name the layers (exact name, case matters)");
  app.add_option("SHAPEFILE", shapefile, "The shapefile, with or without its extension")
      ->required();
  app.add_option("DXF", dxf, "The DXF file to write; its extension becomes .dxf")->required();
  app.set_version_flag("--version", std::string("dravik-convert ") + DRAVIK_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  dravik::StdoutLog log(std::cout, UserDecimalSeparator());
  try {
    dravik::ConvertShapefile(shapefile, dxf, maxElements, layerField, log);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "dravik-convert: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
