// The main window: the two paths, the two options, the convert button and
// the conversion log.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/FileDialog.h"
#include "app/LogMemo.h"
#include "app/ShapefileDrop.h"

namespace dravik {

class TDravikF : public QWidget {
 public:
  // The window as its definition gives it; FormCreate runs last.
  TDravikF();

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

 private:
  ShapefileDropTarget dropTarget_;
};

}  // namespace dravik
