// The reprojection of a run's vertices from one coordinate reference system
// to another, through PROJ, in the axis order of a drawing: x is easting or
// longitude, y northing or latitude, whatever order the systems define.
// Heights are left as they are.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace dravik {

// The text of a coordinate reference system and where it came from.
struct CrsText {
  // Anything PROJ reads as a CRS: "EPSG:6677", WKT (ESRI's too), a PROJ
  // string, a CRS name.
  std::string text;
  // The .prj file the text was read from; empty when the user typed it.
  std::string prjPath;
};

struct Box {
  double minX;
  double minY;
  double maxX;
  double maxY;
};

class CoordinateTransform {
 public:
  // Builds the transformation that PROJ finds best among those it can use
  // without downloading anything. Raises ENotACrs when text the user typed
  // is no CRS, EConversionError when a .prj holds none or when PROJ finds no
  // transformation.
  CoordinateTransform(const CrsText& source, const CrsText& target);
  ~CoordinateTransform();
  CoordinateTransform(const CoordinateTransform&) = delete;
  CoordinateTransform& operator=(const CoordinateTransform&) = delete;

  // Raises as the constructor does when `target` is no CRS.
  static void CheckTarget(const CrsText& target);

  // The systems' names as PROJ gives them, for the log.
  const std::string& SourceName() const { return sourceName_; }
  const std::string& TargetName() const { return targetName_; }

  // Transforms `count` vertices in place, all in one call. False when any of
  // them did not transform to finite numbers.
  bool Transform(double* x, double* y, int count);

  // A box that encloses the transformed `box`, its edges followed point by
  // point; nothing when PROJ cannot transform it.
  std::optional<Box> TransformBox(const Box& box);

 private:
  struct Session;
  std::unique_ptr<Session> session_;
  std::string sourceName_;
  std::string targetName_;
};

}  // namespace dravik
