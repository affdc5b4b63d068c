// Runs conversions in a temporary folder and collects what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/ConversionLog.h"
#include "convert/run/ConvertShapefile.h"
#include "tests/support/ExpectedDxf.h"
#include "tests/support/FormatThreads.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {

// Warnings apart from the lines, as the command line shows them.
class RecordingLog : public ConversionLog {
 public:
  void AppendLine(const std::string& line) override { lines.push_back(line); }
  void Warn(const std::string& line) override { warnings.push_back(line); }
  std::string DecimalSeparator() const override { return separator; }

  std::vector<std::string> lines;
  std::vector<std::string> warnings;
  std::string separator = ".";
};

inline constexpr std::size_t kSummaryLineCount = 4;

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
    return WithTestFormatThreads(options);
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
  Lines EntityLines() const { return EntityLinesOf(DxfLines()); }
  Lines DeclaredLayers() const { return DeclaredLayersOf(DxfLines()); }
  Lines TraceLines() const { return CrLfLines(ReadFile(TracePath())); }
  // The log after the four summary lines.
  Lines FieldLog() const {
    if (log_.lines.size() < kSummaryLineCount) {
      ADD_FAILURE() << "the log lacks its summary";
      return {};
    }
    return Lines(log_.lines.begin() + kSummaryLineCount, log_.lines.end());
  }
  // Line `index` of the log, "" (and a test failure) when there is none.
  std::string LogLine(std::size_t index) const { return LineAt(log_.lines, index); }

  TempDir dir_;
  RecordingLog log_;
};

}  // namespace dravik::test
