/*
 * Runs a thread that sleeps until the destructor signals the end or the limit passes, and aborts
 * the whole process in the latter case.
 */
#include "tests/support/Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace dravik::test {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
    : thread_([this, limit, what = std::move(what)] {
        std::unique_lock lock(mutex_);
        // The predicate is tested before sleeping, so a signal sent early is not missed.
        if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
          std::fprintf(stderr, "%s did not end within %lld ms: a lost error or a deadlock\n",
                       what.c_str(), static_cast<long long>(limit.count()));
          std::fflush(stderr);
          std::abort();
        }
      }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_one();
  thread_.join();
}

}  // namespace dravik::test
