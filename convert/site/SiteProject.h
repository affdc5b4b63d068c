// A site drawing's project file: the sources that go into one drawing, each
// with its own settings, and what the drawing as a whole is cut to and drawn
// in. A TOML file that a person writes by hand:
//
//   output = "site.dxf"           # optional: the command line may name it
//   to_crs = "EPSG:6677"          # the one system every source is drawn in
//   clip = [-8000.0, -35000.0, -7000.0, -34000.0]   # or clip_to = "area.shp"
//
//   [defaults]                    # for every source that does not say otherwise
//   encoding = "CP932"
//
//   [[source]]
//   path = "roads.shp"            # a shapefile or a ZIP of them
//   layer = "道路"                 # the start of its layers' names
//   layer_field = "rdCtg"
//   label_field = "name"
//
// Relative paths are taken from the project file's folder. A key the file
// does not know, or a value of the wrong kind, is refused naming its line,
// since a misspelt setting would otherwise be silently left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/coords/CoordinateTransform.h"

namespace dravik {

// What one source is read with; empty for what the source itself declares
// or the run's default.
struct SourceSettings {
  std::string layerField;
  std::string labelField;
  std::optional<std::string> elevationField;
  std::string encoding;
  std::string fromCrs;
};

struct SiteSource {
  std::string path;
  // The name its layers start with; empty for the file's name without its
  // extension. Sources given one name share their layers.
  std::string layer;
  SourceSettings settings;
};

struct SiteProject {
  std::string output;  // empty when not given
  std::string toCrs;   // empty: no reprojection
  std::optional<Box> clip;
  std::string clipTo;  // a polygon shapefile; empty for none
  std::vector<SiteSource> sources;
};

// Reads the project file at `path`; raises EConversionError naming it (and
// the line, where the fault has one) when it cannot be read or is wrong.
SiteProject ReadSiteProject(const std::string& path);

// The same from `text`, relative paths taken from `folder`.
SiteProject ParseSiteProject(const std::string& text, const std::string& path,
                             const std::string& folder);

}  // namespace dravik
