#include "cli/StopSignals.h"

namespace dravik {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only store to lock-free atomics");

// A signal handler can reach nothing but static storage, so the flag lives
// here rather than in the StopSignals object; the handler does no more than
// two stores.
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};

extern "C" void OnStopSignal(int signal) {
  stopSignal.store(signal, std::memory_order_relaxed);
  stopRequested.store(true, std::memory_order_relaxed);
}

}  // namespace

StopSignals::StopSignals() {
  stopRequested = false;
  stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls carry on; the run sees the flag at its next check.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN) continue;
    caught_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (caught_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

const std::atomic<bool>& StopSignals::Requested() const {
  return stopRequested;
}

const std::atomic<int>& StopSignals::Signal() const {
  return stopSignal;
}

}  // namespace dravik
