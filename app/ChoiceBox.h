// An editable drop-down list whose entries stand for values ("平面直角座標系
// IX 系 ..." for "EPSG:6677"); text typed instead of an entry is the value
// itself.
#pragma once

#include <QComboBox>
#include <QString>

namespace dravik {

class ChoiceBox : public QComboBox {
 public:
  explicit ChoiceBox(QWidget* parent = nullptr);

  void AddChoice(const QString& text, const QString& value);

  // The chosen entry's value, or the typed text without blanks around it.
  QString Value() const;
  // Chooses the entry of `value`, or else shows `value` as typed text.
  void SetValue(const QString& value);
};

}  // namespace dravik
