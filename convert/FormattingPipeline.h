// Formats record batches on worker threads while the run's thread reads the
// next records and writes the finished batches in their order. Without
// workers every batch is formatted and written on the run's thread as it is
// handed over. Either way the bytes and the checks reported are the same.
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

#include "convert/RecordBatch.h"

namespace dravik {

class FormattingPipeline {
 public:
  // Told a record's index at each checkpoint of its formatting, on the run's
  // thread; may raise to stop the run.
  using Check = std::function<void(std::int32_t recordIndex)>;
  // Writes a formatted batch, on the run's thread.
  using Write = std::function<void(const RecordBatch&)>;

  // `workers` threads, each with a formatter from `makeFormatter`.
  FormattingPipeline(int workers, const std::function<BatchFormatter()>& makeFormatter, Check check,
                     Write write);
  // Stops the workers and waits for them; what is not written is dropped.
  ~FormattingPipeline() = default;
  FormattingPipeline(const FormattingPipeline&) = delete;
  FormattingPipeline& operator=(const FormattingPipeline&) = delete;

  // The batch to fill next.
  RecordBatch& Filling() { return slots_[submitted_ % slots_.size()].batch; }

  // Hands the filled batch over for formatting and writes the batches
  // finished by then. Waits while every batch is in use. A failure of a
  // worker is raised here or in a later call.
  void Submit();

  // Hands over the batch being filled, if it holds records, and writes every
  // batch.
  void Finish();

 private:
  struct Slot {
    RecordBatch batch;
    bool formatted = false;
    std::exception_ptr error;
    std::vector<std::int32_t> checkpoints;  // passed and not yet told
  };

  void Work(const std::stop_token& stop, BatchFormatter& formatter);
  bool NextIsFormatted();
  void WriteNext();

  Check check_;
  Write write_;
  std::unique_ptr<BatchFormatter> inline_;  // without workers
  std::vector<Slot> slots_;
  std::int64_t submitted_ = 0;  // batches handed over
  std::int64_t taken_ = 0;      // batches a worker has begun
  std::int64_t written_ = 0;
  std::mutex mutex_;
  std::condition_variable_any workReady_;
  std::condition_variable batchDone_;
  // Last, so that the workers stop before anything they use goes.
  std::vector<std::jthread> workers_;
};

}  // namespace dravik
