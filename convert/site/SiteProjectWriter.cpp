/*
 * Builds the TOML tree of a SiteProject, formats it and saves the text. Paths are made absolute
 * and then cut back to the project's folder where they lie under it, which undoes the joining the
 * reader does. Each source carries its own full settings, so no [defaults] table is written. The
 * text is finished before the output is opened, so a failure while building it touches no file.
 */
#include "convert/site/SiteProjectWriter.h"

#include <toml++/toml.h>

#include <filesystem>
#include <sstream>
#include <string_view>
#include <utility>

#include "rtl/AtomicFileOutput.h"
#include "rtl/InOutError.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

// `path` relative to `folder` when it lies there or below, else absolute.
std::string PathFrom(const std::string& path, const fs::path& folder) {
  // The comparison is of path text alone and follows no links, so both sides must be absolute and
  // normalised. From /site, /site/data/a.shp gives data/a.shp, while /other/a.shp would give
  // ../other/a.shp and stays absolute.
  const fs::path whole = fs::absolute(path).lexically_normal();
  const fs::path relative = whole.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return whole.string();
  return relative.string();
}

void InsertText(toml::table& table, std::string_view key, const std::string& text) {
  if (!text.empty()) table.insert(key, text);
}

toml::table SourceTable(const SiteSource& source, const fs::path& folder) {
  toml::table table;
  table.insert("path", PathFrom(source.path, folder));
  InsertText(table, "layer", source.layer);
  InsertText(table, "layer_field", source.settings.layerField);
  InsertText(table, "label_field", source.settings.labelField);
  // Tested for presence, not emptiness: a field set to "" is written too, since the reader tells
  // it from an absent one.
  if (source.settings.elevationField) {
    table.insert("elevation_field", *source.settings.elevationField);
  }
  InsertText(table, "encoding", source.settings.encoding);
  InsertText(table, "from_crs", source.settings.fromCrs);
  return table;
}

}  // namespace

std::string SiteProjectText(const SiteProject& project, const std::string& folder) {
  // An empty folder is the current directory, as for a project path without a slash.
  const fs::path base = fs::absolute(folder.empty() ? "." : folder).lexically_normal();
  toml::table root;
  if (!project.output.empty()) root.insert("output", PathFrom(project.output, base));
  InsertText(root, "to_crs", project.toCrs);
  if (project.clip) {
    const Box& box = *project.clip;
    root.insert("clip", toml::array{box.minX, box.minY, box.maxX, box.maxY});
  }
  if (!project.clipTo.empty()) root.insert("clip_to", PathFrom(project.clipTo, base));
  toml::array sources;
  for (const SiteSource& source : project.sources) sources.push_back(SourceTable(source, base));
  root.insert("source", std::move(sources));
  std::ostringstream text;
  text << toml::toml_formatter(root) << '\n';
  return text.str();
}

void WriteSiteProject(const SiteProject& project, const std::string& path, const FdCalls& calls) {
  const std::string text = SiteProjectText(project, fs::path(path).parent_path().string());
  AtomicFileOutput output =
      AtomicFileOutput::ForPath(path, AtomicFileOutput::Durability::kSynced, calls);
  // A failed write throws before Commit, so the file at path is not replaced.
  if (const int err = WriteAll(output.Calls(), output.Fd(), text.data(), text.size()); err != 0) {
    throw EInOutError::FromErrno(err, IoOperation::kWrite, output.WritePath());
  }
  // A failed sync of the folder alone still leaves the whole new file in place.
  static_cast<void>(output.Commit());
}

}  // namespace dravik
