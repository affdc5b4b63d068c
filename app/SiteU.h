// The dialog of a drawing's sources, opened with the window's 一覧と範囲
// button: the list of the shapefile box's files, each with the name its
// layers start with and its own layer and label fields (drop-downs of its
// table's fields); the area the drawing is cut to; and the buttons that open
// and save a project file, which the window then does.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <vector>

#include "app/FieldBox.h"
#include "app/FileDialog.h"
#include "app/SiteArea.h"
#include "convert/inspect/ShapefileSummary.h"
#include "convert/site/SiteProject.h"

namespace dravik {

class TSiteF : public QDialog {
 public:
  // Results beside Accepted and Rejected: the user asked to open a project
  // file, or to save one, the dialog's choices taken as by OK.
  static constexpr int kOpenProject = 2;
  static constexpr int kSaveProject = 3;

  // One row of the list: the source and its table's fields, when read.
  struct Row {
    SiteSource source;
    std::vector<FieldSummary> fields;
  };

  // `layerField`, `labelField`: the window's, which a row left empty takes.
  TSiteF(QWidget* owner, const std::vector<Row>& rows, const AreaChoice& area,
         const QString& layerField, const QString& labelField);

  // The rows' sources with their settings as the list holds them.
  std::vector<SiteSource> Sources() const;
  AreaChoice Area() const;

  // The list's editors of row `row`.
  QLineEdit& LayerEdit(int row) const;
  FieldBox& LayerFieldBox(int row) const;
  FieldBox& LabelFieldBox(int row) const;

  // Components, owned by the dialog.
  QTableWidget SourceTable;
  QComboBox AreaBox;  // none, a typed box, a shapefile, or each source's box
  QLineEdit BoxEdit;
  QLineEdit AreaFileEdit;
  QPushButton AreaFileButton;
  FileDialog AreaFileDialog;
  QPushButton OpenProjectButton;
  QPushButton SaveProjectButton;
  QDialogButtonBox Buttons;

  // A wrong area keeps the dialog open with the error box, on OK and save.
  void done(int result) override;

 private:
  void ShowAreaInputs();
  void AreaFileButtonClick();
  QWidget& Cell(int row, int column) const;

  std::vector<SiteSource> sources_;
};

}  // namespace dravik
