// The area a drawing is cut to, as the window's user chooses it: none, a box
// typed as "XMIN,YMIN,XMAX,YMAX", the polygons of a shapefile, or the box of
// one of the sources. Resolved into the run's clip or clipTo just before a
// run or a save, so that a box typed wrong is refused before anything is
// written.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "convert/coords/CoordinateTransform.h"
#include "convert/inspect/ShapefileSummary.h"

namespace dravik {

enum class AreaKind { kNone, kBox, kShapefile, kSourceBox };

struct AreaChoice {
  AreaKind kind = AreaKind::kNone;
  QString box;        // as typed, for kBox
  QString shapefile;  // for kShapefile
  QString source;     // the source's path, for kSourceBox

  bool operator==(const AreaChoice&) const = default;
};

// Four finite numbers separated by commas, XMIN < XMAX and YMIN < YMAX;
// nothing for any other text.
std::optional<Box> ParseAreaBox(const QString& text);

// The text ParseAreaBox reads back as `box`, each number in its shortest
// exact form.
QString AreaBoxText(const Box& box);

// What a wrong typed box is refused with.
QString AreaBoxRefusal(const QString& text);

// The box of a source in the drawing's system: the box of its main file's
// header, reprojected from `fromCrs` (empty: its .prj) into `toCrs` when
// that is set, through its edges followed point by point. Raises
// EConversionError naming the source when its system is unknown or the box
// does not reproject.
Box SourceBoxInDrawing(const std::string& path, const ShapefileSummary& summary,
                       const std::string& fromCrs, const std::string& toCrs);

}  // namespace dravik
