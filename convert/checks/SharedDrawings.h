// Whether the drawings a batch writes are files of their own: no two of them
// one file, and none of them one of the files that any shapefile of the
// batch reads. Names alone do not tell: a folder on exFAT or FAT takes
// "roads.dxf" and "ROADS.dxf" for one name, and a link makes two names one
// file anywhere. So each drawing is asked of its folder itself, its links
// followed: a drawing that is not there yet (or a link to nothing) is
// created empty where the drawing would go for the question and removed
// again. The command line and the window check their batches here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

// The drawing's name in an output folder: the shapefile's last component
// without its extension (empty for a path that names no file).
std::string DrawingName(const std::string& shapefile);

// The drawing of `shapefile` in `folder`, under its DrawingName.
std::string DrawingInFolder(const std::string& shapefile, const std::string& folder);

// One shapefile of a batch and the drawing it gives.
struct BatchDrawing {
  std::string shapefile;
  std::string drawing;
};

// Two of a batch's paths that name one file: `job`'s drawing and either
// another job's drawing or a file that `otherJob`'s shapefile is read from
// (its .shp, .shx, .dbf, .cpg or .prj, in either spelling).
struct BatchClash {
  std::size_t job = 0;
  std::size_t otherJob = 0;
  std::string other;   // the other drawing, or the input
  bool input = false;  // whether `other` is an input
};

// The first clash among `jobs`: two drawings that are one file, else a
// drawing that is an input. A drawing whose file can neither be looked at
// nor created is left out: converting it will say why.
std::optional<BatchClash> FindBatchClash(const std::vector<BatchDrawing>& jobs);

}  // namespace dravik
