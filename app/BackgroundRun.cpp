/*
 * Runs a conversion function on a thread of its own and links it to the window by three routes.
 * Log lines and the final outcome are posted to the log box's event queue. Progress goes into
 * atomics that the owner polls through Progress, and cancelling sets a flag that the options point
 * to.
 */
#include "app/BackgroundRun.h"

#include <QMetaObject>
#include <QString>
#include <string>
#include <utility>

#include "app/LogMemo.h"

namespace dravik {
namespace {

// The log of a run on another thread: each line is handed to the log box as
// a queued call on the box's thread.
class PostingLog : public ConversionLog {
 public:
  explicit PostingLog(LogMemo& memo) : memo_(memo), decimalSeparator_(memo.DecimalSeparator()) {}

  void AppendLine(const std::string& line) override {
    LogMemo* memo = &memo_;
    // The text is captured by value, because `line` need not exist any more when the queued call
    // runs.
    QMetaObject::invokeMethod(
        memo, [memo, text = QString::fromStdString(line)] { memo->AppendLine(text); },
        Qt::QueuedConnection);
  }

  std::string DecimalSeparator() const override { return decimalSeparator_; }

 private:
  LogMemo& memo_;
  std::string decimalSeparator_;  // read on the box's thread, at the start
};

}  // namespace

BackgroundRun::BackgroundRun(const ConvertFunction& convert, ConversionOptions options,
                             LogMemo& log, EndHandler onEnd) {
  // The flag and the callback both refer to this object, so the thread must be joined before its
  // members go.
  options.cancelRequested = &cancel_;
  options.progress = [this](const RunProgress& progress) { Report(progress); };
  thread_ = std::thread([convert, options = std::move(options), log = PostingLog(log), memo = &log,
                         onEnd = std::move(onEnd)]() mutable {
    std::exception_ptr error;
    try {
      convert(options, log);
    } catch (...) {
      // An exception that left the thread function would end the program, so it travels to `onEnd`
      // as a value.
      error = std::current_exception();
    }
    // Queued behind the run's last line.
    QMetaObject::invokeMethod(
        memo, [onEnd = std::move(onEnd), error] { onEnd(error); }, Qt::QueuedConnection);
  });
}

// Cancelling comes first, or the join would wait for the whole conversion.
BackgroundRun::~BackgroundRun() {
  Cancel();
  thread_.join();
}

void BackgroundRun::Report(const RunProgress& progress) noexcept {
  recordsDone_.store(progress.recordsDone, std::memory_order_relaxed);
  recordsTotal_.store(progress.recordsTotal, std::memory_order_relaxed);
  bytesWritten_.store(progress.bytesWritten, std::memory_order_relaxed);
  // Stored last with release, so a reader that sees true also sees counts from a report, not the
  // initial zeros.
  reported_.store(true, std::memory_order_release);
}

std::optional<RunProgress> BackgroundRun::Progress() const {
  if (!reported_.load(std::memory_order_acquire)) return std::nullopt;
  return RunProgress{recordsDone_.load(std::memory_order_relaxed),
                     recordsTotal_.load(std::memory_order_relaxed),
                     bytesWritten_.load(std::memory_order_relaxed)};
}

}  // namespace dravik
