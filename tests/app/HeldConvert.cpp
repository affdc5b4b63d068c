/*
 * Wraps the real conversion so that its worker waits inside the first progress report, polling
 * until released or cancelled, while the test's thread turns the event loop. Two atomic flags are
 * all the threads share here.
 */
#include "tests/app/HeldConvert.h"

#include <QTest>
#include <chrono>
#include <thread>

namespace dravik::test {

ConvertFunction HeldConvert::Function() {
  return [this](const ConversionOptions& options, ConversionLog& log) {
    ConversionOptions held = options;
    held.progress = [this, &options](const RunProgress& progress) {
      options.progress(progress);
      // exchange lets just the first report wait; later ones, and later runs, pass straight
      // through.
      if (held_.exchange(true)) return;
      while (!released_ && !options.cancelRequested->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    ConvertShapefile(held, log);
  };
}

bool HeldConvert::WaitUntilHeld() const {
  return QTest::qWaitFor([this] { return held_.load(); }, 60000);
}

}  // namespace dravik::test
