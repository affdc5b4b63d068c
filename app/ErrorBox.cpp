#include "app/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace dravik {

QString ErrorBoxText(const QString& message) {
  if (message.isEmpty()) return message;
  // Compared by code point. In code page 932, where the messages were first
  // written, every byte of a non-ASCII character is above "." too, so both
  // give the same answer for every message.
  const char32_t last = message.toUcs4().back();
  return last > U'.' ? message + QLatin1Char('.') : message;
}

void ShowErrorBox(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), ErrorBoxText(message),
                  QMessageBox::Ok, owner);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace dravik
