// While a run converts: the busy cursor (an arrow with the busy sign, since
// the window still takes the clicks that stop the run or close it) shows over
// the program's windows. Restored on every path.
#pragma once

namespace dravik {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace dravik
