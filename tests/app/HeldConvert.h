// A conversion run that a test holds in the middle: the real ConvertShapefile,
// stopped at its first progress report (its log lines are out, no record is
// converted yet) until the test lets it go on or the run is asked to stop.
#pragma once

#include <atomic>

#include "convert/run/ConvertShapefile.h"

namespace dravik::test {

class HeldConvert {
 public:
  // The conversion to hand to the window; it refers to this object.
  ConvertFunction Function();

  // Waits, with the event loop turning, until the run is held; false when it
  // never got there.
  bool WaitUntilHeld() const;
  void Release() { released_ = true; }

 private:
  std::atomic<bool> held_{false};
  std::atomic<bool> released_{false};
};

}  // namespace dravik::test
