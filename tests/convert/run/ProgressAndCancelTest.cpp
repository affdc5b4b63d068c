// The run's progress reports and its cancel flag.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "tests/convert/ConversionFixture.h"

namespace dravik::test {
namespace {

class ProgressAndCancel : public ConversionFixture {
 protected:
  // `records` records of `vertices` vertices each.
  void MakeInput(int records, int vertices) {
    ShapefileBuilder shp(Base(), SHPT_ARC);
    shp.AddField("NAME", FTString, 8);
    std::vector<Vertex> line;
    for (int v = 0; v < vertices; ++v) line.push_back({static_cast<double>(v), 1});
    for (int r = 0; r < records; ++r) shp.AddShape({0}, line);
  }

  // Runs with a progress callback that records every report and may ask to
  // stop; returns whether the run was cancelled.
  bool Run(const std::string& maxText = "", int cancelAtReport = -1) {
    std::atomic<bool> cancel{false};
    ConversionOptions options = Options(Base());
    options.maxElementCountText = maxText;
    options.cancelRequested = &cancel;
    options.progress = [&](const RunProgress& p) {
      reports_.push_back(p);
      if (static_cast<int>(reports_.size()) == cancelAtReport) cancel = true;
    };
    try {
      ConvertShapefile(options, log_);
    } catch (const EConversionCancelled&) {
      return true;
    }
    return false;
  }

  std::vector<int> RecordsDone() const {
    std::vector<int> done;
    for (const RunProgress& p : reports_) done.push_back(p.recordsDone);
    return done;
  }

  // Every file of the test's folder with its bytes, but the trace file,
  // which keeps what a stopped run traced as after a failure.
  std::map<std::string, std::string> FolderContents() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      if (entry.path() == TracePath()) continue;
      contents[entry.path().filename().string()] = ReadFile(entry.path().string());
    }
    return contents;
  }

  std::vector<RunProgress> reports_;
};

TEST_F(ProgressAndCancel, ReportsStartAtZeroAndEndWithTheWholeDrawing) {
  MakeInput(10, 2);
  ASSERT_FALSE(Run());
  EXPECT_EQ(RecordsDone(), (std::vector<int>{0, 10}));
  EXPECT_EQ(reports_.back().recordsTotal, 10);
  EXPECT_GT(reports_.front().bytesWritten, 0u) << "the header comes first";
  // The trailer follows the last report.
  EXPECT_LT(reports_.back().bytesWritten, ReadFile(DxfPath()).size());

  reports_.clear();
  ASSERT_FALSE(Run("3"));
  EXPECT_EQ(RecordsDone(), (std::vector<int>{0, 3}));
  EXPECT_EQ(reports_.back().recordsTotal, 3) << "the record limit is the total";

  reports_.clear();
  ASSERT_FALSE(Run("0"));
  EXPECT_EQ(RecordsDone(), (std::vector<int>{0, 0}));
  EXPECT_EQ(reports_.back().recordsTotal, 0);
  EXPECT_EQ(ProgressPercent(reports_.back()), 100);
}

TEST_F(ProgressAndCancel, ManySmallRecordsAreReportedAsTheyGo) {
  MakeInput(20000, 1);
  ASSERT_FALSE(Run());
  ASSERT_GT(reports_.size(), 3u);
  for (std::size_t i = 1; i < reports_.size(); ++i) {
    EXPECT_GE(reports_[i].recordsDone, reports_[i - 1].recordsDone);
    EXPECT_GE(reports_[i].bytesWritten, reports_[i - 1].bytesWritten);
    EXPECT_EQ(reports_[i].recordsTotal, 20000);
  }
  EXPECT_EQ(reports_.back().recordsDone, 20000);
}

TEST_F(ProgressAndCancel, OneLongRecordIsCheckedWithinItself) {
  MakeInput(1, 200000);
  ASSERT_FALSE(Run());
  // Three checks inside the record, one after it and the last one.
  EXPECT_EQ(RecordsDone(), (std::vector<int>{0, 0, 0, 0, 1, 1}));

  reports_.clear();
  EXPECT_TRUE(Run("", 2)) << "cancelled inside the record";
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(ProgressAndCancel, CancelLeavesThePreviousDrawingAndNoTemporary) {
  MakeInput(20000, 1);
  ASSERT_FALSE(Run());
  const std::size_t lastReport = reports_.size();
  WriteFile(DxfPath(), "the previous drawing\r\n");
  const std::map<std::string, std::string> before = FolderContents();
  // At the start, in the middle, and after the last record.
  for (const std::size_t at : {std::size_t{1}, std::size_t{3}, lastReport}) {
    reports_.clear();
    log_.lines.clear();
    EXPECT_TRUE(Run("", static_cast<int>(at))) << at;
    EXPECT_EQ(reports_.size(), at);
    EXPECT_TRUE(FolderContents() == before) << "report " << at;
    EXPECT_EQ(log_.lines.size(), 6u) << "the summary and the field lines stay";
  }
  // The next run is not affected.
  EXPECT_FALSE(Run());
  EXPECT_NE(ReadFile(DxfPath()), "the previous drawing\r\n");
}

TEST_F(ProgressAndCancel, WithoutCallbackOrFlagTheRunIsUnchanged) {
  MakeInput(3, 2);
  Convert(Base());
  const std::string plain = ReadFile(DxfPath());
  ASSERT_FALSE(Run());
  EXPECT_EQ(ReadFile(DxfPath()), plain);
}

}  // namespace
}  // namespace dravik::test
