#include "app/ChoiceBox.h"

namespace dravik {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(40);
}

void ChoiceBox::AddChoice(const QString& text, const QString& value) {
  addItem(text, value);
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
    return;
  }
  setCurrentIndex(-1);
  setEditText(value);
}

}  // namespace dravik
