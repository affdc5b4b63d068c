// Ends the test program when a piece of a test outlives its limit: a thread
// test that lost an error or deadlocked then fails at once, naming what it
// was doing, instead of hanging until ctest gives up on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace dravik::test {

class Watchdog {
 public:
  // Watches from now until the Watchdog goes; `what` names the work in the
  // message printed when `limit` passes first.
  Watchdog(std::chrono::milliseconds limit, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;  // last: started once the rest is there
};

}  // namespace dravik::test
