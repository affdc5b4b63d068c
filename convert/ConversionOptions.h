// Everything that steers one conversion run. The window fills it from its
// four boxes and its detail settings, the command line from its arguments; a
// new option is a new member here, read where the run uses it (a number
// option also gets its line in NumberOptions.h).
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "convert/RunProgress.h"
#include "convert/coords/CoordinateTransform.h"
#include "convert/site/SiteProject.h"
#include "rtl/FdIo.h"

namespace dravik {

// What the drawing is made of beyond the four boxes of the window: the
// options the window keeps as its detail settings. The number options'
// ranges are in NumberOptions.h.
struct DrawingOptions {
  // The attribute field whose values give each record's Z, matched byte for
  // byte (after conversion to the table's encoding) and in full.
  std::string elevationField = "ELEV";
  // Z types (and multipatches) write each vertex's own Z instead of the
  // record's elevation.
  bool zFromGeometry = false;
  // The coordinate reference system to reproject every vertex into (anything
  // PROJ reads as one); empty to write the coordinates as they are, without
  // PROJ.
  std::string toCrs;
  // The system the coordinates are in; empty for the one in the shapefile's
  // .prj. Used only with toCrs.
  std::string fromCrs;
  // The attribute table's encoding, by any name RecogniseTextEncoding takes;
  // empty for what the table declares (its .cpg file or language byte).
  std::string encoding;
  // The text before each layer name made of a text value or a record number,
  // as typed (UTF-8); may be empty.
  std::string layerPrefix = "lvl_";
  // Each layer in the drawing's layer table gets a colour of its own;
  // without, every layer is white (on a dark background; black on a light
  // one).
  bool layerColors = true;
  // Multiplies every coordinate written and the extents, after any
  // reprojection: 1000 makes a drawing in millimetres of data in metres.
  // Finite and above 0.
  double scale = 1.0;
  // Above 0: each point also gets a circle of this radius (drawing units),
  // for readers that show no point.
  double pointCircleRadius = 0.0;
  // The attribute field whose values label the records (one TEXT each, at
  // each point of a point record), matched like the layer field; empty for
  // no labels. A name that matches no field stops the run.
  std::string labelField;
  // The labels' height in drawing units, finite and above 0; 0 for a
  // height that reads when the whole drawing is shown.
  double labelHeight = 0.0;
  // The labels' layer, as typed (UTF-8); empty for one named after the
  // label field.
  std::string labelLayer;
  // Every field of a record goes with its entities as extended data
  // ("NAME=value" strings).
  bool attributes = false;

  bool operator==(const DrawingOptions&) const = default;
};

struct ConversionOptions : DrawingOptions {
  // The shapefile, with any extension or none: its base name opens the main
  // file, its index and its attribute table.
  std::string shapefilePath;
  // The drawing; its extension, if any, becomes ".dxf", unless the path
  // names a FIFO or a device or lies in /dev (/dev/null, /dev/stdout): that
  // is written as it is named.
  std::string dxfPath;
  // The record limit as typed: blank is no limit, text that is no number
  // converts no record (see MaxElementCount).
  std::string maxElementCountText;
  // The attribute field whose values name the layers; blank for none.
  std::string layerFieldText;
  // Reads the records through an index rebuilt from the main file for this
  // run alone (in the temporary folder), whether or not the shapefile has
  // one: for a shapefile whose .shx is missing or damaged.
  bool restoreIndex = false;
  // The trace file; empty for test.txt in the user's cache folder.
  std::string traceFilePath;

  // Several sources in one drawing: when not empty, the drawing holds every
  // one of them in their order and shapefilePath is not read. A source is a
  // shapefile or a ZIP of them (each shapefile inside one source, named by
  // its member). Each source's layers start with its layer (by default its
  // file's name) and "_"; a setting a source leaves empty is the one above
  // (layerFieldText, labelField, elevationField, encoding, fromCrs).
  std::vector<SiteSource> sources;
  // The area the drawing is cut to, in the drawing's coordinates after any
  // reprojection and before the scale: a box, or the union of the polygons
  // of a shapefile (reprojected like the sources). Neither: nothing is cut.
  std::optional<Box> clip;
  std::string clipTo;

  // Threads that format the drawing's text while the run's own thread reads
  // the records and writes; 0 does everything on the run's thread. The bytes
  // written are the same for every count. By default one, on a machine with
  // more than one core.
  int formatThreads = std::thread::hardware_concurrency() > 1 ? 1 : 0;

  // Asked between records, and every so many vertices within a long record,
  // whether to stop; when set, the run abandons its drawing as after a failure
  // and raises EConversionCancelled. Null: the run is never stopped.
  const std::atomic<bool>* cancelRequested = nullptr;
  // Told how far the run has come: once when the records are about to be
  // converted, every few milliseconds of work while they are, and once when
  // all are done. Called on the run's own thread, so it must be quick.
  std::function<void(const RunProgress&)> progress;
  // The system calls that write the drawing; null for the system's own.
  // Tests hand in calls that fail as the system may.
  const FdCalls* drawingCalls = nullptr;
};

}  // namespace dravik
