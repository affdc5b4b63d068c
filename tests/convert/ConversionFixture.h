// Runs conversions in a temporary folder and collects what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/ConversionLog.h"
#include "convert/ConvertShapefile.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {

class RecordingLog : public ConversionLog {
 public:
  void AppendLine(const std::string& line) override { lines.push_back(line); }
  std::string DecimalSeparator() const override { return separator; }

  std::vector<std::string> lines;
  std::string separator = ".";
};

using Lines = std::vector<std::string>;

class ConversionFixture : public ::testing::Test {
 protected:
  std::string Base(const std::string& name = "in") const { return dir_ / name; }
  std::string DxfPath() const { return dir_ / "out.dxf"; }
  std::string TracePath() const { return dir_ / "trace.txt"; }

  // The options of a run in the test's folder, the trace file included.
  ConversionOptions Options(const std::string& shapefile, const std::string& dxf = "") const {
    ConversionOptions options;
    options.shapefilePath = shapefile;
    options.dxfPath = dxf.empty() ? DxfPath() : dxf;
    options.traceFilePath = TracePath();
    return options;
  }

  // Runs the conversion; a failure propagates.
  void Convert(const std::string& shapefile, const std::string& maxText = "",
               const std::string& layerText = "", const std::string& dxf = "") {
    ConversionOptions options = Options(shapefile, dxf);
    options.maxElementCountText = maxText;
    options.layerFieldText = layerText;
    ConvertShapefile(options, log_);
  }

  Lines DxfLines() const { return CrLfLines(ReadFile(DxfPath())); }
  // The entity lines between the 60 header lines and the 4 trailer lines.
  Lines EntityLines() const {
    Lines all = DxfLines();
    EXPECT_GE(all.size(), 64u);
    return Lines(all.begin() + 60, all.end() - 4);
  }
  Lines TraceLines() const { return CrLfLines(ReadFile(TracePath())); }
  // The log after the four summary lines.
  Lines FieldLog() const { return Lines(log_.lines.begin() + 4, log_.lines.end()); }

  TempDir dir_;
  RecordingLog log_;
};

// The values that follow a group code in entity lines, e.g. every layer name.
inline Lines ValuesAfter(const Lines& lines, const std::string& groupCode) {
  Lines values;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == groupCode) values.push_back(lines[i + 1]);
  }
  return values;
}

}  // namespace dravik::test
