// Start-up: the command line, the application object, the one main window,
// the event loop.
#include <QApplication>
#include <QLocale>
#include <csignal>
#include <iostream>

#include "app/Application.h"
#include "app/DravikU.h"
#include "app/QtTranslations.h"
#include "app/StartArguments.h"
#include "cmdline/CommandLineText.h"

int main(int argc, char* argv[]) {
  // A file-size limit (ulimit -f) fails the write with EFBIG, which the run
  // reports in the error box, instead of killing the window without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help and --version answer without a display.
  const dravik::StartArguments arguments =
      dravik::ReadStartArguments(argc, argv, dravik::CommandLineText(dravik::UserMessageLanguage()),
                                 std::string("dravik ") + DRAVIK_VERSION, std::cout, std::cerr);
  if (arguments.exitCode) return *arguments.exitCode;

  // Qt sees the program's name only: the command line is the program's.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  dravik::InitializeApplication();
  const dravik::QtTranslations translations{QLocale()};
  dravik::TDravikF DravikF;
  if (!arguments.shapefile.isEmpty()) DravikF.ChooseShapefile(arguments.shapefile);
  DravikF.show();
  return QApplication::exec();
}
