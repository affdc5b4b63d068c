// Start-up: the application object, the one main window, the event loop.
#include <QApplication>

#include "app/Application.h"
#include "app/DravikU.h"

int main(int argc, char* argv[]) {
  // Qt sees the program's name only: the program reads no command line.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  dravik::InitializeApplication();
  dravik::TDravikF DravikF;
  DravikF.show();
  return QApplication::exec();
}
