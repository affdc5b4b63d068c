#include "convert/run/FormattingPipeline.h"

#include <utility>

namespace dravik {
namespace {

// Raised within a worker's formatting when the pipeline is going away.
struct FormattingStopped {};

}  // namespace

FormattingPipeline::FormattingPipeline(int workers,
                                       const std::function<BatchFormatter()>& makeFormatter,
                                       Check check, Write write, Written written)
    : check_(std::move(check)),
      write_(std::move(write)),
      written_(std::move(written)),
      own_(makeFormatter()) {
  if (workers <= 0) {
    slots_ = std::vector<Slot>(1);
    filling_ = &slots_.front().batch;
    return;
  }
  // One batch being filled, one for each worker and for the run's thread,
  // and one formatted and waiting for its turn to be written.
  slots_ = std::vector<Slot>(static_cast<std::size_t>(workers) + 3);
  filling_ = &slots_.front().batch;
  workers_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) {
    workers_.emplace_back([this, formatter = makeFormatter()](std::stop_token stop) mutable {
      Work(stop, formatter);
    });
  }
}

FormattingPipeline::~FormattingPipeline() {
  {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  // All at once: none waits for another to be joined first.
  for (std::jthread& worker : workers_) worker.request_stop();
}

void FormattingPipeline::Work(const std::stop_token& stop, BatchFormatter& formatter) {
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock lock(mutex_);
      // A stop asked for with batches still waiting leaves them too.
      if (!workReady_.wait(lock, stop, [this] { return taken_ < submitted_; }) ||
          stop.stop_requested()) {
        return;
      }
      slot = &SlotOf(taken_++);
    }
    try {
      FormatAndWrite(*slot, formatter, &stop);
    } catch (const FormattingStopped&) {
      return;
    }
  }
}

// On the run's thread: formats the oldest batch that no worker has taken.
bool FormattingPipeline::FormatWaitingBatch() {
  Slot* slot = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (taken_ == submitted_) return false;
    slot = &SlotOf(taken_++);
  }
  FormatAndWrite(*slot, own_, nullptr);
  return true;
}

void FormattingPipeline::FormatAndWrite(Slot& slot, BatchFormatter& formatter,
                                        const std::stop_token* stop) {
  std::exception_ptr error;
  try {
    formatter.Format(slot.batch, [this, &slot, stop](std::int32_t recordIndex) {
      if (stop != nullptr && stop->stop_requested()) throw FormattingStopped();
      {
        const std::lock_guard lock(mutex_);
        slot.checkpoints.push_back(recordIndex);
      }
      batchDone_.notify_all();
    });
  } catch (const FormattingStopped&) {
    throw;
  } catch (...) {
    error = std::current_exception();
  }
  std::unique_lock lock(mutex_);
  slot.error = error;
  slot.formatted = true;
  WriteInTurn(lock);
  lock.unlock();
  batchDone_.notify_all();
}

// Whoever finds the next batch to write formatted and no one writing writes
// it, and every formatted batch after it. A batch that failed stops the
// writing; the run's thread raises its failure when it comes to it.
void FormattingPipeline::WriteInTurn(std::unique_lock<std::mutex>& lock) {
  while (!writing_ && !abandoned_ && writtenCount_ < submitted_) {
    Slot& next = SlotOf(writtenCount_);
    if (!next.formatted || next.error) return;
    writing_ = true;
    lock.unlock();
    std::exception_ptr error;
    try {
      write_(next.batch);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    if (error) {
      next.error = error;
      return;
    }
    ++writtenCount_;
    batchDone_.notify_all();
  }
}

// On the run's thread: tells the checkpoints passed and the batches written,
// in their order, up to the first batch not yet written; with
// `waitForSome`, first waits until there is something to tell.
void FormattingPipeline::TellDone(bool waitForSome) {
  std::unique_lock lock(mutex_);
  while (told_ < submitted_) {
    Slot& slot = SlotOf(told_);
    if (waitForSome) {
      batchDone_.wait(lock, [this, &slot] {
        return told_ < writtenCount_ || slot.error || !slot.checkpoints.empty();
      });
      waitForSome = false;
    }
    if (!slot.checkpoints.empty()) {
      std::vector<std::int32_t> passed;
      passed.swap(slot.checkpoints);
      lock.unlock();
      for (const std::int32_t recordIndex : passed) check_(recordIndex);
      lock.lock();
      continue;
    }
    // The failed batch keeps its failure, which keeps every batch from
    // being written after it.
    if (slot.error) std::rethrow_exception(slot.error);
    if (told_ == writtenCount_) return;  // not written yet
    slot.formatted = false;
    lock.unlock();
    written_(slot.batch);
    slot.batch.Clear();
    lock.lock();
    ++told_;
  }
}

void FormattingPipeline::Submit() {
  if (workers_.empty()) {
    RecordBatch& batch = slots_.front().batch;
    own_.Format(batch, check_);
    write_(batch);
    written_(batch);
    batch.Clear();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    ++submitted_;
  }
  workReady_.notify_one();
  TellDone(false);
  const auto slotCount = static_cast<std::int64_t>(slots_.size());
  while (submitted_ - told_ >= slotCount) {
    if (!FormatWaitingBatch()) TellDone(true);
    TellDone(false);
  }
  filling_ = &SlotOf(submitted_).batch;
}

void FormattingPipeline::Finish() {
  if (!Filling().Empty()) Submit();
  while (told_ < submitted_) {
    if (!FormatWaitingBatch()) TellDone(true);
    TellDone(false);
  }
}

}  // namespace dravik
