/*
 * Parses the command line with CLI11 into either an exit code or the path to open. When exitCode
 * is set, the shapefile is left empty.
 */
#include "app/StartArguments.h"

#include <CLI/CLI.hpp>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

namespace dravik {

StartArguments ReadStartArguments(int argc, const char* const* argv, const CommandLineText& text,
                                  const std::string& versionText, std::ostream& out,
                                  std::ostream& err) {
  CLI::App app{text("シェープファイルから DXF ファイルを作成するウィンドウを開きます。",
                    "Opens the window that creates a DXF file from an ESRI shapefile."),
               "dravik"};
  text.Localize(app, versionText);
  std::string shapefile;
  // A name without a leading dash makes this a positional argument, optional by default. The
  // parser writes into the local string, which must outlive parse().
  app.add_option("SHAPEFILE", shapefile,
                 text("開くシェープファイル (.shp, .shx, .dbf)。DXF ファイル名はその横に提案される",
                      "The shapefile to open (.shp, .shx or .dbf); the DXF path is proposed "
                      "beside it"));
  StartArguments arguments;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    arguments.exitCode = text.Exit(app, e, out, err);
    return arguments;
  }
  // A relative path is resolved against the current folder: ../gis/roads.shp started in /data
  // becomes /gis/roads.shp.
  if (!shapefile.empty()) {
    // What the open dialog would give for the same file.
    arguments.shapefile =
        QDir::cleanPath(QFileInfo(QFile::decodeName(shapefile.c_str())).absoluteFilePath());
  }
  return arguments;
}

}  // namespace dravik
