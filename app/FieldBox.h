// A box for an attribute field's name: typed as into a line edit, or chosen
// from a drop-down list of the table's fields (decoded names with their
// types). Choosing puts the name alone into the box.
#pragma once

#include <QComboBox>
#include <QString>
#include <vector>

#include "convert/inspect/ShapefileSummary.h"

namespace dravik {

class FieldBox : public QComboBox {
 public:
  explicit FieldBox(QWidget* parent);

  QString text() const { return currentText(); }
  void setText(const QString& text) { setEditText(text); }

  // Lists `fields`; what the box holds stays.
  void SetFields(const std::vector<FieldSummary>& fields);
};

// "名称（文字）": a field as the list shows it.
QString FieldListText(const FieldSummary& field);

}  // namespace dravik
