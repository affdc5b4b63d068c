// Reading the window's texts in tests.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "app/DravikU.h"

namespace dravik::test {

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The log's lines as the box shows them.
inline QStringList LogLines(const TDravikF& form) {
  return form.Memo1.toPlainText().split(QLatin1Char('\n'));
}

}  // namespace dravik::test
