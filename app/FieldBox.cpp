#include "app/FieldBox.h"

#include <QLineEdit>

namespace dravik {

FieldBox::FieldBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Typing completes nothing: the box takes what is typed, as a line edit does.
  setCompleter(nullptr);
  QObject::connect(this, &QComboBox::activated, this,
                   [this](int index) { setEditText(itemData(index).toString()); });
}

void FieldBox::SetFields(const std::vector<FieldSummary>& fields) {
  const QString kept = currentText();
  clear();
  for (const FieldSummary& field : fields) {
    addItem(FieldListText(field), QString::fromStdString(field.name));
  }
  setCurrentIndex(-1);
  setEditText(kept);
}

QString FieldListText(const FieldSummary& field) {
  return QString::fromStdString(field.name + "（" + field.typeName + "）");
}

}  // namespace dravik
