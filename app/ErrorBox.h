// The box that shows an error that ended an event handler.
#pragma once

#include <QString>

class QWidget;

namespace dravik {

// The message with "." added when its last character sorts above ".".
QString ErrorBoxText(const QString& message);

// A modal box with the error icon, one OK button and the application's name
// as its caption; returns when the user has closed it.
void ShowErrorBox(QWidget* owner, const QString& message);

}  // namespace dravik
