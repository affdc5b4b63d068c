// The main window: the two paths, the two options, the convert button and
// the conversion log.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <memory>

#include "app/FileDialog.h"
#include "app/LogMemo.h"
#include "app/ShapefileDrop.h"
#include "convert/run/ConvertShapefile.h"

namespace dravik {

class TDravikF : public QWidget {
 public:
  // The window as its definition gives it; FormCreate runs last. The convert
  // button runs `convert` on a thread of its own.
  explicit TDravikF(ConvertFunction convert = ConvertShapefile);
  // A run still going is stopped and waited for.
  ~TDravikF() override;

  // Components, owned by the window.
  QLabel Label1;
  QLineEdit Edit1;
  QPushButton Button1;
  QLabel Label2;
  QLineEdit Edit2;
  QPushButton Button2;
  QPushButton Button3;
  QPushButton Button4;
  FileDialog OpenDialog1;
  FileDialog SaveDialog1;
  QLabel Label3;
  QLineEdit Edit3;
  QLabel Label4;
  QLineEdit Edit4;
  LogMemo Memo1;

  // Event handlers.
  void Button4Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void FormCreate();

  // What choosing a shapefile with Button1 does, also for a path given on
  // the command line or dropped onto the window: `path` goes into Edit1 and
  // the DXF path proposed from it into Edit2, and the two dialogs open at
  // them the next time.
  void ChooseShapefile(const QString& path);

  // From the convert button's click until the run has ended and the window
  // has reported its end.
  bool Converting() const { return run_ != nullptr; }

 protected:
  // Closing during a run stops the run; the window closes when it has ended.
  void closeEvent(QCloseEvent* event) override;

 private:
  struct ActiveRun;

  void RunEnded(const std::exception_ptr& error);
  void ReportRunEnd(const std::exception_ptr& error);
  void SetControlsForRun(bool converting);
  void ShowProgress();

  ShapefileDropTarget dropTarget_;
  ConvertFunction convert_;
  QTimer progressTimer_;
  QElapsedTimer runClock_;
  bool closeWhenRunEnds_ = false;
  // Last: a run still going ends before anything it reports to.
  std::unique_ptr<ActiveRun> run_;
};

}  // namespace dravik
