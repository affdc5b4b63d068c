// Running the application's event loop in a test that expects it to end.
#pragma once

#include <QApplication>
#include <QTimer>

namespace dravik::test {

// QApplication::exec(), ended with exit code 1 after `milliseconds` so that a
// window that fails to close fails the test instead of hanging it.
inline int ExecWithin(int milliseconds) {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  watchdog.start(milliseconds);
  return QApplication::exec();
}

}  // namespace dravik::test
