/*
 * Turns a TOML project text into a SiteProject, checking keys, value kinds and the clip box on the
 * way and throwing EConversionError at the first fault it finds in them. ReadSiteProject loads the
 * file and hands its text and parent folder to ParseSiteProject, which parses the TOML and lets
 * ProjectReader walk the tree from the root through the defaults to the sources. The defaults are
 * read before the sources because a source starts as a copy of them. No partial project is
 * returned.
 */
#include "convert/site/SiteProject.h"

#include <toml++/toml.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "convert/ConversionError.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"

namespace dravik {
namespace {

// A project file is a page of text; anything larger is no project file.
constexpr std::size_t kMaxProjectBytes = 1 << 20;

// Holds what its checks need: path_ goes into the errors, folder_ goes before relative paths.
// path_ is a reference, so the string given must outlive the reader.
class ProjectReader {
 public:
  ProjectReader(const std::string& path, std::string folder)
      : path_(path), folder_(std::move(folder)) {}

  // Does not return, so callers may use a pointer or value right after the check that guards it.
  [[noreturn]] void Fail(const std::string& message, const toml::source_region& where) const {
    throw EConversionError(
        "プロジェクトファイルの " + std::to_string(where.begin.line) + " 行目: " + message, path_);
  }

  // Refuses the keys of `table` that are not among `known`.
  void OnlyKnownKeys(const toml::table& table, std::initializer_list<std::string_view> known,
                     std::string_view where) const {
    for (const auto& [key, node] : table) {
      bool listed = false;
      for (const std::string_view name : known) listed = listed || key.str() == name;
      if (!listed) {
        Fail(std::string(where) + "に不明なキーがあります: " + std::string(key.str()),
             node.source());
      }
    }
  }

  // Nullopt means the key is absent; a value written as "" comes back as an empty string, so
  // callers can tell the two apart.
  std::optional<std::string> Text(const toml::table& table, std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    if (!node->is_string())
      Fail(std::string(key) + " は文字列でなければなりません", node->source());
    return node->as_string()->get();
  }

  // A path as written, taken from the project file's folder when relative.
  std::optional<std::string> PathValue(const toml::table& table, std::string_view key) const {
    std::optional<std::string> text = Text(table, key);
    if (!text) return std::nullopt;
    // An empty path would otherwise join to the folder itself: "site" and "" would give "site/".
    if (text->empty()) Fail(std::string(key) + " が空です", table.get(key)->source());
    // Folder "site" and "roads.shp" give "site/roads.shp", while "/data/roads.shp" stays as it is.
    if (!text->starts_with('/') && !folder_.empty()) return folder_ + "/" + *text;
    return text;
  }

  // Overwrites only the settings whose key is present, which lets it run over a copy of the
  // defaults: with encoding "CP932" there and only label_field in the source, the source keeps
  // "CP932". A key written as "" does replace the default.
  void ReadSettings(const toml::table& table, SourceSettings& settings) const {
    if (auto v = Text(table, "layer_field")) settings.layerField = *v;
    if (auto v = Text(table, "label_field")) settings.labelField = *v;
    if (auto v = Text(table, "elevation_field")) settings.elevationField = *v;
    if (auto v = Text(table, "encoding")) settings.encoding = *v;
    if (auto v = Text(table, "from_crs")) settings.fromCrs = *v;
  }

  Box ReadBox(const toml::node& node) const {
    const toml::array* numbers = node.as_array();
    double values[4] = {};
    if (numbers == nullptr || numbers->size() != 4) {
      Fail("clip は [XMIN, YMIN, XMAX, YMAX] の 4 つの数です", node.source());
    }
    for (std::size_t i = 0; i < 4; ++i) {
      const toml::node& number = *numbers->get(i);
      if (!number.is_number())
        Fail("clip は [XMIN, YMIN, XMAX, YMAX] の 4 つの数です", node.source());
      // Integers pass is_number too and are converted here, so [0, 0, 100, 50] is accepted.
      values[i] = number.value<double>().value_or(0);
    }
    const Box box{values[0], values[1], values[2], values[3]};
    // TOML can write inf and nan, which is_number lets through. The strict < also refuses a box
    // without width or height, such as [0, 0, 0, 10].
    if (!(std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
          std::isfinite(box.maxY) && box.minX < box.maxX && box.minY < box.maxY)) {
      Fail("clip は XMIN < XMAX、YMIN < YMAX の有限の数です", node.source());
    }
    return box;
  }

  SiteProject Read(const toml::table& root) const {
    OnlyKnownKeys(root, {"output", "to_crs", "clip", "clip_to", "defaults", "source"}, "最上位");
    SiteProject project;
    if (auto v = PathValue(root, "output")) project.output = *v;
    if (auto v = Text(root, "to_crs")) project.toCrs = *v;
    if (const toml::node* clip = root.get("clip")) project.clip = ReadBox(*clip);
    if (auto v = PathValue(root, "clip_to")) project.clipTo = *v;
    // clipTo is non-empty only if its key was there, so root.get("clip_to") cannot be null here.
    if (project.clip && !project.clipTo.empty()) {
      Fail("clip と clip_to は一方だけ指定できます", root.get("clip_to")->source());
    }
    SourceSettings defaults;
    if (const toml::node* node = root.get("defaults")) {
      const toml::table* table = node->as_table();
      if (table == nullptr) Fail("defaults は表でなければなりません", node->source());
      OnlyKnownKeys(*table,
                    {"layer_field", "label_field", "elevation_field", "encoding", "from_crs"},
                    "[defaults] ");
      ReadSettings(*table, defaults);
    }
    const toml::node* sources = root.get("source");
    const toml::array* list = sources != nullptr ? sources->as_array() : nullptr;
    // Covers a missing key, a single [source] table and an empty array alike. There may be no node
    // to take a line from, so the error names the file only.
    if (list == nullptr || list->empty()) {
      throw EConversionError("プロジェクトファイルに [[source]] がありません", path_);
    }
    for (const toml::node& node : *list) {
      const toml::table* table = node.as_table();
      if (table == nullptr) Fail("source は表でなければなりません", node.source());
      OnlyKnownKeys(*table,
                    {"path", "layer", "layer_field", "label_field", "elevation_field", "encoding",
                     "from_crs"},
                    "[[source]] ");
      SiteSource source;
      std::optional<std::string> sourcePath = PathValue(*table, "path");
      if (!sourcePath) Fail("[[source]] に path がありません", node.source());
      source.path = *sourcePath;
      if (auto v = Text(*table, "layer")) source.layer = *v;
      // Copy first, overlay second: the other order would let the defaults wipe out the source's
      // own settings.
      source.settings = defaults;
      ReadSettings(*table, source.settings);
      project.sources.push_back(std::move(source));
    }
    return project;
  }

 private:
  const std::string& path_;
  std::string folder_;
};

}  // namespace

SiteProject ParseSiteProject(const std::string& text, const std::string& path,
                             const std::string& folder) {
  const ProjectReader reader(path, folder);
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    reader.Fail(std::string(e.description()), e.source());
  }
  return reader.Read(root);
}

SiteProject ReadSiteProject(const std::string& path) {
  const OpenedInput input = OpenRegularInput(path);
  if (!input.fd.IsOpen()) {
    // No descriptor and no error code is how something other than a regular file shows up here.
    if (input.error != 0) throw EInOutError::FromErrno(input.error, IoOperation::kOpen, path);
    throw EConversionError("通常のファイルではありません", path);
  }
  const std::optional<std::string> text = ReadSmallFile(input.fd, kMaxProjectBytes, path);
  if (!text) throw EConversionError("プロジェクトファイルが大きすぎます", path);
  // The parent of a bare name such as "site.toml" is empty, and relative paths are then left as
  // written.
  return ParseSiteProject(*text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace dravik
