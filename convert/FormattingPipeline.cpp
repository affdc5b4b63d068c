/*
 * Formats record batches on worker threads and writes them in the order they were submitted. Batch
 * n lives in slot n modulo the slot count, and submitted_, taken_ and written_ count the batches
 * handed over, claimed and written. Workers report checkpoints, errors and completion in the slot
 * under mutex_, while check_ and write_ run on the submitting thread. Finish must come last, to
 * write what is still waiting. With no workers, Submit does everything itself.
 */
#include "convert/FormattingPipeline.h"

#include <utility>

namespace dravik {
namespace {

// Raised within a worker's formatting when the pipeline is going away.
struct FormattingStopped {};

}  // namespace

FormattingPipeline::FormattingPipeline(int workers,
                                       const std::function<BatchFormatter()>& makeFormatter,
                                       Check check, Write write)
    : check_(std::move(check)), write_(std::move(write)) {
  if (workers <= 0) {
    inline_ = std::make_unique<BatchFormatter>(makeFormatter());
    slots_ = std::vector<Slot>(1);
    return;
  }
  // One batch being filled, one per worker, one formatted and waiting.
  slots_ = std::vector<Slot>(static_cast<std::size_t>(workers) + 2);
  // The slots are in place before the first thread starts, as workers keep pointers into them; two
  // workers make four slots.
  workers_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) {
    workers_.emplace_back([this, formatter = makeFormatter()](std::stop_token stop) mutable {
      Work(stop, formatter);
    });
  }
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
      slot = &slots_[static_cast<std::size_t>(taken_++ % static_cast<std::int64_t>(slots_.size()))];
    }
    std::exception_ptr error;
    try {
      formatter.Format(slot->batch, [this, slot, &stop](std::int32_t recordIndex) {
        // Throwing is the way out of the middle of Format, so a stop need not wait for the whole
        // batch.
        if (stop.stop_requested()) throw FormattingStopped();
        {
          const std::lock_guard lock(mutex_);
          slot->checkpoints.push_back(recordIndex);
        }
        batchDone_.notify_all();
      });
    } catch (const FormattingStopped&) {
      return;
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      // A failed batch is also marked formatted, so the waiting thread wakes and rethrows the
      // error in the batch's turn.
      slot->error = error;
      slot->formatted = true;
    }
    batchDone_.notify_all();
  }
}

bool FormattingPipeline::NextIsFormatted() {
  const std::lock_guard lock(mutex_);
  return slots_[written_ % slots_.size()].formatted;
}

// Waits for the oldest batch not written, telling its checkpoints as they
// come, and writes it.
void FormattingPipeline::WriteNext() {
  Slot& slot = slots_[written_ % slots_.size()];
  std::unique_lock lock(mutex_);
  for (;;) {
    batchDone_.wait(lock, [&slot] { return slot.formatted || !slot.checkpoints.empty(); });
    if (slot.checkpoints.empty()) break;
    std::vector<std::int32_t> passed;
    passed.swap(slot.checkpoints);
    // Workers need the mutex to report, so check_ runs without it; the loop then looks again for
    // checkpoints that arrived meanwhile.
    lock.unlock();
    for (const std::int32_t recordIndex : passed) check_(recordIndex);
    lock.lock();
  }
  slot.formatted = false;
  const std::exception_ptr error = std::exchange(slot.error, nullptr);
  lock.unlock();
  if (error) std::rethrow_exception(error);
  write_(slot.batch);
  slot.batch.Clear();
  ++written_;
}

void FormattingPipeline::Submit() {
  if (inline_) {
    RecordBatch& batch = slots_.front().batch;
    inline_->Format(batch, check_);
    write_(batch);
    batch.Clear();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    ++submitted_;
  }
  workReady_.notify_one();
  // The first loop waits until the next batch has a free slot: with three slots, the third
  // unwritten batch forces a write. The second writes those already formatted.
  const auto slotCount = static_cast<std::int64_t>(slots_.size());
  while (submitted_ - written_ >= slotCount) WriteNext();
  while (written_ < submitted_ && NextIsFormatted()) WriteNext();
}

void FormattingPipeline::Finish() {
  if (!Filling().Empty()) Submit();
  while (written_ < submitted_) WriteNext();
}

}  // namespace dravik
