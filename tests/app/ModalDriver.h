// Plays the user of the modal dialogs that the code under test opens: while
// it lives, every modal dialog that shows is handed to `act`, which must
// close it. A dialog that opens while `act` works on another (a question
// asked by the first) is handed on too.
#pragma once

#include <QTimer>
#include <functional>
#include <vector>

#include <QString>
#include <vector>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace dravik {
class TDravikF;
}

namespace dravik::test {

class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget&)> act);

  // How many dialogs were handed to `act`.
  int Count() const { return count_; }

 private:
  void Poll();

  std::function<void(QWidget&)> act_;
  QTimer timer_;
  int count_ = 0;
  std::vector<QWidget*> actingOn_;
};

// The file dialog's own parts, as a user reaches them.
void TypeFileName(QFileDialog& dialog, const QString& name);
void ChooseFileType(QFileDialog& dialog, int entry);
// Presses the dialog's Open or Save button.
void PressAccept(QFileDialog& dialog);

// Presses 変換 with `answer` closing each message box that shows; returns
// the boxes' texts once the run has ended.
std::vector<QString> ConvertAnswering(TDravikF& window,
                                      const std::function<void(QMessageBox&)>& answer);

}  // namespace dravik::test
