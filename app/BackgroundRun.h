// One conversion run on a thread of its own, so that the window stays alive
// while it works. The lines the run logs reach the window's log box, and its
// end reaches the window, as queued calls on the window's thread, in the order
// in which the run made them.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

#include "convert/run/ConvertShapefile.h"

namespace dravik {

class LogMemo;

class BackgroundRun {
 public:
  // Called on the window's thread after the run's last log line: with
  // nullptr when the run completed, else with what it raised.
  using EndHandler = std::function<void(std::exception_ptr)>;

  // Starts `convert` with `options` (their cancel flag and progress callback
  // are the run's own). `log` gives the decimal separator now and receives
  // the lines; both it and whatever `onEnd` uses must outlive this object.
  BackgroundRun(const ConvertFunction& convert, ConversionOptions options, LogMemo& log,
                EndHandler onEnd);
  // Asks the run to stop and waits for its thread.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // Asks the run to stop at its next check; it then ends as cancelled.
  void Cancel() noexcept { cancel_.store(true, std::memory_order_relaxed); }

  // The run's last progress report; none before its records start.
  std::optional<RunProgress> Progress() const;

 private:
  void Report(const RunProgress& progress) noexcept;

  std::atomic<bool> cancel_{false};
  std::atomic<bool> reported_{false};
  std::atomic<std::int32_t> recordsDone_{0};
  std::atomic<std::int32_t> recordsTotal_{0};
  std::atomic<std::uint64_t> bytesWritten_{0};
  std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace dravik
