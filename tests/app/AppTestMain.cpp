// The window's tests run in one QApplication, set up as the program sets up
// its own, without a display and with files kept away from the user's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "app/Application.h"
#include "tests/support/TempDir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A locale with a decimal comma: the log follows it, the drawing must not.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // The trace file and Qt's file dialog settings go here.
  const dravik::test::TempDir home;
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  QApplication application(argc, argv);
  dravik::InitializeApplication();
  return RUN_ALL_TESTS();
}
