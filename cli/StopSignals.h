// Ctrl-C (SIGINT) and SIGTERM ask dravik-convert to stop: while a StopSignals
// lives, either signal sets a flag that the run checks between records, so
// the run abandons its drawing cleanly instead of dying half-way.
#pragma once

#include <atomic>
#include <csignal>

namespace dravik {

class StopSignals {
 public:
  StopSignals();
  // Puts back what the two signals did before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Set by either signal.
  const std::atomic<bool>& Requested() const;
  // The signal that asked, 0 while none has.
  const std::atomic<int>& Signal() const;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace dravik
