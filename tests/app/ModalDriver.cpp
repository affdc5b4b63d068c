/*
 * Polls for the active modal dialog on a timer and passes it to a callback, which lets a test
 * answer dialogs while the code that opened them is still blocked. The helpers below work the
 * parts of Qt's file dialog by their object names. The convert helper joins the two: it installs a
 * driver, presses the button and waits for the run to end.
 */
#include "tests/app/ModalDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <utility>

#include "app/DravikU.h"

namespace dravik::test {

ModalDriver::ModalDriver(std::function<void(QWidget&)> act) : act_(std::move(act)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(10);
}

void ModalDriver::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr || !dialog->isVisible()) return;
  // A dialog stays active while it is being handled, so later polls would hand it over again
  // without this check.
  if (std::find(actingOn_.begin(), actingOn_.end(), dialog) != actingOn_.end()) return;
  actingOn_.push_back(dialog);
  ++count_;
  // Acted on from a timer of its own, so that this one keeps polling for a
  // dialog that opens while `act` works: Qt never nests a timer's events.
  QTimer::singleShot(0, dialog, [this, dialog] {
    act_(*dialog);
    // Once forgotten, the same dialog can be handled again if it is shown anew, as can another one
    // at the same address.
    actingOn_.erase(std::find(actingOn_.begin(), actingOn_.end(), dialog));
  });
}

void TypeFileName(QFileDialog& dialog, const QString& name) {
  auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(box, nullptr);
  box->setText(name);
}

// The entry must be an index the list has, as the loops end only when it is reached.
void ChooseFileType(QFileDialog& dialog, int entry) {
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  types->setFocus();
  while (types->currentIndex() < entry) QTest::keyClick(types, Qt::Key_Down);
  while (types->currentIndex() > entry) QTest::keyClick(types, Qt::Key_Up);
}

void PressAccept(QFileDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_NE(buttons, nullptr);
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "no Open or Save button";
}

std::vector<QString> ConvertAnswering(TDravikF& window,
                                      const std::function<void(QMessageBox&)>& answer) {
  std::vector<QString> texts;
  // Installed before the click, because a box may open and block inside it.
  const ModalDriver driver([&](QWidget& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    texts.push_back(box->text());
    answer(*box);
  });
  window.Button3.click();
  EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.Converting(); }, 60000));
  QTest::qWait(20);  // a box shown as the run ends
  return texts;
}

}  // namespace dravik::test
