// The detail settings dialog, opened with the window's 詳細設定 button: the
// coordinate systems, the table's encoding, the elevation and the drawing's
// options. What the shapefile itself says (its .prj, its declared encoding,
// its fields) is shown beside the choices.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <optional>

#include "app/ChoiceBox.h"
#include "app/DetailOptions.h"
#include "app/FieldBox.h"
#include "convert/inspect/ShapefileSummary.h"

namespace dravik {

class TOptionsF : public QDialog {
 public:
  // `summary`: the shapefile chosen, if one could be read.
  TOptionsF(QWidget* owner, const DetailOptions& options,
            const std::optional<ShapefileSummary>& summary);

  // The settings as the controls hold them; valid once the dialog is accepted.
  DetailOptions Options() const;

  // Components, owned by the dialog.
  ChoiceBox ToCrsBox;
  ChoiceBox FromCrsBox;
  ChoiceBox EncodingBox;
  FieldBox ElevationBox;
  QCheckBox ZFromGeometryCheck;
  QLineEdit LayerPrefixEdit;
  QCheckBox LayerColorsCheck;
  QLineEdit ScaleEdit;
  QLineEdit PointCircleEdit;
  FieldBox LabelFieldBox;
  QLineEdit LabelHeightEdit;
  QLineEdit LabelLayerEdit;
  QCheckBox AttributesCheck;
  QDialogButtonBox Buttons;

  void done(int result) override;

 private:
  // What is wrong with the numbers typed; empty when they are fine.
  QString NumberProblem() const;
};

// The target systems offered: none, the 19 zones with their areas, the UTM
// zones over Japan. Each entry's value is what ConversionOptions::toCrs takes.
void AddTargetSystems(ChoiceBox& box);

}  // namespace dravik
