#include "cli/ConvertCommand.h"

#include <langinfo.h>
#include <locale.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <string>

#include "cli/StdoutLog.h"
#include "convert/ConvertShapefile.h"

namespace dravik {
namespace {

// The user's decimal separator (LC_NUMERIC), without changing the process locale.
std::string UserDecimalSeparator() {
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ".";
  std::string separator = nl_langinfo_l(RADIXCHAR, locale);
  freelocale(locale);
  return separator.empty() ? "." : separator;
}

// The run would take text that is no number for a limit of -1 and convert
// nothing; on the command line that is a mistake worth a usage error.
std::string CheckMaxElements(const std::string& text) {
  return ParseMaxElementCount(text) ? std::string() : "not a number: \"" + text + "\"";
}

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const ConvertFunction& convert) {
  CLI::App app{"Converts an ESRI shapefile (.shp, .shx, .dbf) into an ASCII DXF drawing.",
               "dravik-convert"};
  ConversionOptions options;
  app.add_option("--max-elements", options.maxElementCountText,
                 "Convert at most this many records (decimal, or hexadecimal after $ or 0x)")
      ->check(CheckMaxElements, "NUMBER");
  app.add_option("--layer-field", options.layerFieldText,
                 "Attribute field whose values name the layers (exact name, case matters)");
  app.add_option("--elevation-field", options.elevationField,
                 "Attribute field whose values give each record's Z (exact name, case matters)")
      ->capture_default_str();
  app.add_flag("--z-from-geometry", options.zFromGeometry,
               "Write each vertex's own Z for the Z types and multipatches, the record's "
               "elevation for the others");
  app.add_option("SHAPEFILE", options.shapefilePath, "The shapefile, with or without its extension")
      ->required();
  app.add_option("DXF", options.dxfPath, "The DXF file to write; its extension becomes .dxf")
      ->required();
  app.set_version_flag("--version", std::string("dravik-convert ") + DRAVIK_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }

  StdoutLog log(out, UserDecimalSeparator());
  convert(options, log);
  return 0;
}

}  // namespace

int RunConvertCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                      const ConvertFunction& convert) {
  try {
    return Run(argc, argv, out, err, convert);
  } catch (const std::exception& e) {
    out.flush();
    err << "dravik-convert: " << e.what() << '\n';
  } catch (...) {
    out.flush();
    err << "dravik-convert: 不明な例外が発生しました\n";
  }
  return 1;
}

}  // namespace dravik
