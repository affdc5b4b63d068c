#include "app/ChoiceBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <algorithm>

namespace dravik {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  view()->setTextElideMode(Qt::ElideNone);
  // Wide enough for a zone's name and the start of its areas; the list
  // itself widens to its longest entry.
  setMinimumWidth(440);
}

void ChoiceBox::AddChoice(const QString& text, const QString& value) {
  addItem(text, value);
  // The list shows every entry whole.
  const int scrollBar = 24;
  view()->setMinimumWidth(
      std::max(view()->minimumWidth(), view()->sizeHintForColumn(0) + scrollBar));
}

QString ChoiceBox::Value() const {
  const QString shown = currentText();
  const int index = findText(shown, Qt::MatchExactly);
  if (index >= 0) return itemData(index).toString();
  return shown.trimmed();
}

void ChoiceBox::SetValue(const QString& value) {
  const int index = findData(value);
  if (index >= 0) {
    setCurrentIndex(index);
  } else {
    setCurrentIndex(-1);
    setEditText(value);
  }
  lineEdit()->setCursorPosition(0);  // the start of a long entry shows
}

}  // namespace dravik
