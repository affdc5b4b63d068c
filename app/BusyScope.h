// While a run converts synchronously: the busy cursor shows, and the clicks
// and keys that the user gives meanwhile are dropped when the scope ends
// instead of being replayed on the idle window (a second click on the convert
// button must not start a second run). Restored on every path.
#pragma once

#include <QObject>

namespace dravik {

class BusyScope : public QObject {
 public:
  BusyScope();
  ~BusyScope() override;
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace dravik
