// SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT ask dravik-convert to stop:
// while a StopSignals lives, each sets a flag that the run checks between
// records, so the run abandons its drawing cleanly, temporary file and all,
// instead of dying half-way. A signal that was ignored when the program
// started (a background job of a shell without job control, nohup) stays
// ignored.
#pragma once

#include <array>
#include <atomic>
#include <csignal>

namespace dravik {

class StopSignals {
 public:
  StopSignals();
  // Puts back what the signals did before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Set by any of the signals.
  const std::atomic<bool>& Requested() const;
  // The signal that asked, 0 while none has.
  const std::atomic<int>& Signal() const;

 private:
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  std::array<struct sigaction, kSignals.size()> previous_{};
  std::array<bool, kSignals.size()> caught_{};
};

}  // namespace dravik
