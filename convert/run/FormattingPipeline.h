// Formats record batches on worker threads while the run's thread reads the
// next records. Each formatted batch is written, one at a time and in their
// order, by the thread that formatted it or by the one writing when it was
// done, so that its text is written from the processor that made it. When
// every batch is in use the run's thread formats the next one itself rather
// than wait. Without workers every batch is formatted and written on the
// run's thread as it is handed over. Either way the bytes and the checks
// reported are the same, and the checks are made on the run's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "convert/run/RecordBatch.h"

namespace dravik {

class FormattingPipeline {
 public:
  // Told a record's index at each checkpoint of its formatting, on the run's
  // thread; may raise to stop the run.
  using Check = std::function<void(std::int32_t recordIndex)>;
  // Writes a formatted batch: on any of the pipeline's threads, one batch at
  // a time, in their order.
  using Write = std::function<void(const RecordBatch&)>;
  // Told that a batch is written, on the run's thread and in their order;
  // may raise to stop the run.
  using Written = std::function<void(const RecordBatch&)>;

  // `workers` threads, each with a formatter from `makeFormatter`, and one
  // for the run's thread.
  FormattingPipeline(int workers, const std::function<BatchFormatter()>& makeFormatter, Check check,
                     Write write, Written written);
  // Stops the workers and waits for them, a write under way included; what
  // is not written is dropped.
  ~FormattingPipeline();
  FormattingPipeline(const FormattingPipeline&) = delete;
  FormattingPipeline& operator=(const FormattingPipeline&) = delete;

  // The batch to fill next.
  RecordBatch& Filling() { return *filling_; }

  // Hands the filled batch over and tells the checks and writes done by
  // then. While every batch is in use it formats batches itself or waits. A
  // failure of formatting or writing is raised here or in a later call, in
  // the batches' order.
  void Submit();

  // Hands over the batch being filled, if it holds records, and returns once
  // every batch is written and told.
  void Finish();

 private:
  struct Slot {
    RecordBatch batch;
    bool formatted = false;
    std::exception_ptr error;               // of its formatting or its writing
    std::vector<std::int32_t> checkpoints;  // passed and not yet told
  };

  void Work(const std::stop_token& stop, BatchFormatter& formatter);
  bool FormatWaitingBatch();
  void FormatAndWrite(Slot& slot, BatchFormatter& formatter, const std::stop_token* stop);
  void WriteInTurn(std::unique_lock<std::mutex>& lock);
  void TellDone(bool waitForSome);
  Slot& SlotOf(std::int64_t batch) { return slots_[batch % slots_.size()]; }

  Check check_;
  Write write_;
  Written written_;
  BatchFormatter own_;  // the run's thread's
  std::vector<Slot> slots_;
  RecordBatch* filling_ = nullptr;  // the slot of batch `submitted_`, asked for every record
  std::int64_t submitted_ = 0;      // batches handed over
  std::int64_t taken_ = 0;          // batches whose formatting has begun
  std::int64_t writtenCount_ = 0;   // batches written
  std::int64_t told_ = 0;           // batches written and told
  bool writing_ = false;
  bool abandoned_ = false;  // going away: nothing more is written
  std::mutex mutex_;
  std::condition_variable_any workReady_;
  std::condition_variable batchDone_;
  // Last, so that the workers stop before anything they use goes.
  std::vector<std::jthread> workers_;
};

}  // namespace dravik
