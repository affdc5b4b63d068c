// The pipeline on its own, with 0 to 3 workers: batches are written one at a
// time and in their order whichever thread formats them, the run's thread
// is told of them in that order, and nothing is written after a batch whose
// writing failed, not even while the pipeline goes away. Each case runs
// many times, since the threads meet differently each time.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/run/FormattingPipeline.h"
#include "convert/run/RecordBatch.h"
#include "convert/run/TraceFile.h"
#include "rtl/TextBuffer.h"
#include "tests/support/Watchdog.h"

namespace dravik {
namespace {

constexpr std::int32_t kPointType = 1;  // the shape type of a point file
constexpr int kBatches = 40;
constexpr int kRecordsPerBatch = 50;
constexpr int kRepeats = 30;
constexpr std::string_view kPartOfABatch = "part of a batch\n";
// Milliseconds at most, and minutes under ThreadSanitizer.
constexpr std::chrono::seconds kPipelineLimit{120};

// Fills `batch` with one-point records `first` to `first + count - 1`.
void AddPoints(RecordBatch& batch, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    const double x = i;
    const double y = -i;
    const double z = 0;
    const ShapeRecord shape{1, 0, nullptr, &x, &y, &z};
    batch.Add(i, shape, {}, 1, false, 0.0, false);
  }
}

// The trace lines of the records before `end`, as the batches give them.
std::string TraceBefore(int end) {
  TextBuffer trace;
  TraceLineText line;
  for (int i = 0; i < end; ++i) line.Append(trace, i, 1, 0, -1);
  return std::string(trace.View());
}

struct Outcome {
  std::string written;          // the trace text of the batches written, in order
  std::vector<int> told;        // the batches told as written, by their first record
  bool toldOnRunThread = true;  // every Written call came on the test's thread
  bool failed = false;
};

// Converts kBatches batches through a pipeline with `workers`; the write of
// the batch that begins with record `failAt` writes a part of it and raises.
Outcome RunBatches(int workers, int failAt) {
  // A pipeline that lost an error waits for ever: fail at once instead.
  const test::Watchdog watchdog(kPipelineLimit, std::to_string(workers) + " workers' pipeline");
  Outcome outcome;
  const std::thread::id runThread = std::this_thread::get_id();
  auto makeFormatter = [] { return BatchFormatter(DxfEntityText(), kPointType, false); };
  {
    FormattingPipeline pipeline(
        workers, makeFormatter, [](std::int32_t) {},
        [&](const RecordBatch& batch) {
          if (batch.trace.View().starts_with("recNum=" + std::to_string(failAt) + " ")) {
            outcome.written.append(kPartOfABatch);  // as a write that stops half-way
            throw std::runtime_error("disk full");
          }
          outcome.written.append(batch.trace.View());
        },
        [&](const RecordBatch& batch) {
          outcome.toldOnRunThread =
              outcome.toldOnRunThread && std::this_thread::get_id() == runThread;
          const std::string_view trace = batch.trace.View();
          outcome.told.push_back(std::stoi(std::string(trace.substr(7, trace.find(' ') - 7))));
        });
    try {
      for (int b = 0; b < kBatches; ++b) {
        AddPoints(pipeline.Filling(), b * kRecordsPerBatch, kRecordsPerBatch);
        pipeline.Submit();
      }
      pipeline.Finish();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "disk full");
      outcome.failed = true;
    }
  }
  return outcome;
}

// The whole text compared, its sizes shown: thousands of lines either way.
void ExpectWritten(const Outcome& outcome, const std::string& expected, int workers) {
  EXPECT_TRUE(outcome.written == expected) << workers << " workers: " << outcome.written.size()
                                           << " bytes written, " << expected.size() << " expected";
}

std::vector<int> FirstRecordsBefore(int end) {
  std::vector<int> firsts;
  for (int first = 0; first < end; first += kRecordsPerBatch) firsts.push_back(first);
  return firsts;
}

TEST(FormattingPipeline, WritesEveryBatchInOrderAndTellsTheRunThread) {
  for (int workers = 0; workers <= 3; ++workers) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      const Outcome outcome = RunBatches(workers, -1);
      ASSERT_FALSE(outcome.failed);
      ExpectWritten(outcome, TraceBefore(kBatches * kRecordsPerBatch), workers);
      if (HasFailure()) return;
      ASSERT_EQ(outcome.told, FirstRecordsBefore(kBatches * kRecordsPerBatch)) << workers;
      ASSERT_TRUE(outcome.toldOnRunThread) << workers;
    }
  }
}

TEST(FormattingPipeline, WritesNothingAfterABatchThatFailed) {
  const int failAt = 25 * kRecordsPerBatch;
  for (int workers = 0; workers <= 3; ++workers) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      const Outcome outcome = RunBatches(workers, failAt);
      ASSERT_TRUE(outcome.failed) << workers;
      // Checked once the pipeline is gone: no batch was written twice or
      // after the failed one, even by a worker still busy when it went.
      ExpectWritten(outcome, TraceBefore(failAt) + std::string(kPartOfABatch), workers);
      if (HasFailure()) return;
      ASSERT_EQ(outcome.told, FirstRecordsBefore(failAt)) << workers;
    }
  }
}

TEST(FormattingPipelineDeathTest, WatchdogEndsAPipelineThatNeverFinishes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const test::Watchdog watchdog(std::chrono::milliseconds(50), "a stuck pipeline");
        FormattingPipeline pipeline(
            1, [] { return BatchFormatter(DxfEntityText(), kPointType, false); },
            [](std::int32_t) {},
            [](const RecordBatch&) { std::this_thread::sleep_for(std::chrono::hours(1)); },
            [](const RecordBatch&) {});
        AddPoints(pipeline.Filling(), 0, 1);
        pipeline.Submit();
        pipeline.Finish();
      },
      "a stuck pipeline did not end within 50 ms");
}

}  // namespace
}  // namespace dravik
