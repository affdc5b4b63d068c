#include "cli/ConvertCommand.h"

#include <langinfo.h>
#include <locale.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <string>

#include "cli/CommandLineText.h"
#include "cli/StdoutLog.h"
#include "convert/ConvertShapefile.h"
#include "convert/CrsError.h"
#include "convert/PrjFile.h"
#include "rtl/PathExt.h"
#include "rtl/TextEncoding.h"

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
std::string CheckMaxElements(const CommandLineText& text, const std::string& value) {
  return ParseMaxElementCount(value)
             ? std::string()
             : text("数値ではありません: \"", "not a number: \"") + value + "\"";
}

std::string CheckNotEmpty(const CommandLineText& text, const std::string& value) {
  return value.empty() ? text("座標参照系が空です", "a coordinate reference system is needed")
                       : std::string();
}

// Degrees make a poor drawing; say how to get metres.
void WarnOfDegrees(const ConversionOptions& options, std::ostream& err) {
  if (!options.toCrs.empty()) return;
  if (!HasGeographicPrjFile(RemoveFileExt(options.shapefilePath))) return;
  err << "dravik-convert: 警告: シェープファイルの座標系は緯度経度です。図面は度の単位になります"
         "（メートルで描くには --to-crs で平面直角座標系などを指定してください。例: --to-crs "
         "EPSG:6677）\n";
}

std::string CheckEncoding(const CommandLineText& text, const std::string& name) {
  if (RecogniseTextEncoding(name)) return std::string();
  return text("不明な文字コード \"", "unknown encoding \"") + name +
         text("\"。使える名前の例: ", "\"; accepted are for instance ") +
         std::string(AcceptedEncodingExamples());
}

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const ConvertFunction& convert) {
  const CommandLineText text(UserMessageLanguage());
  CLI::App app{text("ESRI シェープファイル (.shp, .shx, .dbf) を ASCII DXF 図面に変換します。",
                    "Converts an ESRI shapefile (.shp, .shx, .dbf) into an ASCII DXF drawing."),
               "dravik-convert"};
  text.Localize(app, std::string("dravik-convert ") + DRAVIK_VERSION);
  ConversionOptions options;
  app.add_option("--max-elements", options.maxElementCountText,
                 text("変換するレコード数の上限 (10 進数、または $ か 0x に続く 16 進数)",
                      "Convert at most this many records (decimal, or hexadecimal after $ or 0x)"))
      ->check([&text](const std::string& value) { return CheckMaxElements(text, value); },
              "NUMBER");
  app.add_option("--layer-field", options.layerFieldText,
                 text("値を画層名にする属性フィールドの名前 (大文字小文字も空白もそのまま比べる)",
                      "Attribute field whose values name the layers (exact name, case matters)"));
  app.add_option(
         "--elevation-field", options.elevationField,
         text("値を各レコードの Z にする属性フィールドの名前 (大文字小文字も空白もそのまま比べる)",
              "Attribute field whose values give each record's Z (exact name, case matters)"))
      ->capture_default_str();
  app.add_flag("--z-from-geometry", options.zFromGeometry,
               text("Z 付きの型とマルチパッチでは頂点ごとの Z を、ほかの型ではレコードの標高を書く",
                    "Write each vertex's own Z for the Z types and multipatches, the record's "
                    "elevation for the others"));
  const auto notEmpty = [&text](const std::string& value) { return CheckNotEmpty(text, value); };
  app.add_option("--to-crs", options.toCrs,
                 text("全頂点をこの座標参照系に投影変換する: EPSG:6677、WKT、PROJ 文字列、"
                      "座標系の名前",
                      "Reproject every vertex into this coordinate reference system: "
                      "EPSG:6677, WKT, a PROJ string or a CRS name"))
      ->check(notEmpty, "CRS");
  CLI::Option* fromCrs =
      app.add_option("--from-crs", options.fromCrs,
                     text("シェープファイルの座標参照系 (.prj の代わりに使う)",
                          "The coordinate reference system of the shapefile, instead of its .prj"))
          ->check(notEmpty, "CRS");
  app.add_option("--encoding", options.encoding,
                 text("属性テーブルの文字コード (UTF-8、1252、ISO 8859-1、BIG5、LDID/122 など)。"
                      ".cpg ファイルや言語バイトの宣言より優先する",
                      "Encoding of the attribute table's text (UTF-8, 1252, ISO 8859-1, BIG5, "
                      "LDID/122, ...), instead of what its .cpg file or language byte declares"))
      ->check([&text](const std::string& value) { return CheckEncoding(text, value); }, "NAME");
  app.add_option("SHAPEFILE", options.shapefilePath,
                 text("シェープファイル (拡張子はあってもなくてもよい)",
                      "The shapefile, with or without its extension"))
      ->required();
  app.add_option("DXF", options.dxfPath,
                 text("書き出す DXF ファイル (拡張子は .dxf になる)",
                      "The DXF file to write; its extension becomes .dxf"))
      ->required();
  try {
    app.parse(argc, argv);
    // Checked here rather than declared to the parser, whose help would say
    // so on a line of its own.
    if (fromCrs->count() > 0 && options.toCrs.empty()) {
      throw CLI::ValidationError(fromCrs->get_name(),
                                 text("--to-crs なしでは使えません", "needs --to-crs"));
    }
  } catch (const CLI::ParseError& e) {
    return text.Exit(app, e, out, err);
  }

  WarnOfDegrees(options, err);
  StdoutLog log(out, UserDecimalSeparator());
  try {
    convert(options, log);
  } catch (const ENotACrs& e) {
    out.flush();
    err << "dravik-convert: " << e.what() << '\n';
    return 2;
  }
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
