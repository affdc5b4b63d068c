/*
 * Shows the sources as a table of editors with the choice of area below, and gives the edited
 * values back. The constructor copies the sources into sources_ and fills the widgets from them;
 * Sources() and Area() later combine that copy with what the widgets hold at the time of the call.
 * Row numbers, positions in sources_ and the area list's later entries all follow one order, so
 * they must change together. Each way of closing goes through done(), which checks the area first
 * where the choices are to be used.
 */
#include "app/SiteU.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ErrorBox.h"
#include "app/HandlerGuard.h"

namespace dravik {
namespace {

// The values are the table's column indexes, and kColumns, being last, is their count. A new
// column goes before it.
enum Column { kFileColumn, kLayerColumn, kLayerFieldColumn, kLabelFieldColumn, kColumns };

// The area list's fixed entries come first; each source's box follows.
constexpr int kSourceBoxEntries = 3;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The placeholder of an empty field cell: it shows the window's value that the row will take, or
// なし when the window has none either.
QString Taken(const QString& what, const QString& value) {
  return value.isEmpty() ? QStringLiteral("なし")
                         : QStringLiteral("（%1のとおり：%2）").arg(what, value);
}

// The box is created without a parent; setCellWidget then hands it to the table, which deletes it.
FieldBox* NewFieldBox(const std::vector<FieldSummary>& fields, const std::string& name,
                      const QString& placeholder) {
  auto* box = new FieldBox(nullptr);
  box->SetFields(fields);
  box->setText(Q(name));
  box->lineEdit()->setPlaceholderText(placeholder);
  return box;
}

}  // namespace

// The widgets are members whose Qt parent is the dialog. They are destroyed before the QDialog
// base and leave its list of children then, so the base does not delete them a second time.
TSiteF::TSiteF(QWidget* owner, const std::vector<Row>& rows, const AreaChoice& area,
               const QString& layerField, const QString& labelField)
    : QDialog(owner),
      SourceTable(static_cast<int>(rows.size()), kColumns, this),
      AreaBox(this),
      BoxEdit(this),
      AreaFileEdit(this),
      AreaFileButton(QStringLiteral("参　照"), this),
      AreaFileDialog(this, QFileDialog::AcceptOpen),
      OpenProjectButton(QStringLiteral("プロジェクトを開く…"), this),
      SaveProjectButton(QStringLiteral("プロジェクトを保存…"), this),
      Buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this) {
  // A dialog is a window of its own and takes no font from its owner.
  if (owner != nullptr) setFont(owner->font());
  setWindowTitle(QStringLiteral("一覧と範囲"));
  setModal(true);

  SourceTable.setHorizontalHeaderLabels({QStringLiteral("ファイル"), QStringLiteral("画層名"),
                                         QStringLiteral("画層用フィールド"),
                                         QStringLiteral("ラベルのフィールド")});
  SourceTable.verticalHeader()->setVisible(true);
  SourceTable.setSelectionMode(QAbstractItemView::NoSelection);
  for (int row = 0; row < SourceTable.rowCount(); ++row) {
    const SiteSource& source = rows[static_cast<std::size_t>(row)].source;
    const std::vector<FieldSummary>& fields = rows[static_cast<std::size_t>(row)].fields;
    // Row i of the table is sources_[i] from here on; Sources() and Area() rely on it.
    sources_.push_back(source);
    const QFileInfo file(Q(source.path));
    auto* name = new QTableWidgetItem(file.fileName());
    // Leaving out the editable flag keeps the file name from being typed over.
    name->setFlags(Qt::ItemIsEnabled);
    name->setToolTip(file.filePath());
    SourceTable.setItem(row, kFileColumn, name);
    auto* layer = new QLineEdit(Q(source.layer));
    // The placeholder is the file name without its last extension, so an empty cell of roads.shp
    // shows roads.
    layer->setPlaceholderText(file.completeBaseName());
    SourceTable.setCellWidget(row, kLayerColumn, layer);
    SourceTable.setCellWidget(row, kLayerFieldColumn,
                              NewFieldBox(fields, source.settings.layerField,
                                          Taken(QStringLiteral("画層用フィールド名"), layerField)));
    SourceTable.setCellWidget(row, kLabelFieldColumn,
                              NewFieldBox(fields, source.settings.labelField,
                                          Taken(QStringLiteral("詳細設定"), labelField)));
  }
  SourceTable.horizontalHeader()->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
  for (const int column : {kLayerColumn, kLayerFieldColumn, kLabelFieldColumn}) {
    SourceTable.setColumnWidth(column, 130);
  }
  SourceTable.setMinimumSize(640, 180);

  AreaBox.addItem(QStringLiteral("なし（切り取らない）"));
  AreaBox.addItem(QStringLiteral("座標で指定"));
  AreaBox.addItem(QStringLiteral("ポリゴンのシェープファイル"));
  // Source i becomes entry 3 + i, after the three fixed entries; Area() subtracts the same offset.
  for (const SiteSource& source : sources_) {
    AreaBox.addItem(QStringLiteral("ファイルの範囲：") + QFileInfo(Q(source.path)).fileName());
  }
  AreaBox.setToolTip(
      QStringLiteral("ファイルの範囲は .shp の見出しの範囲を、変換するときは変換先の座標系に"
                     "移したもの"));
  BoxEdit.setPlaceholderText(QStringLiteral("XMIN,YMIN,XMAX,YMAX（図面の座標、倍率の前）"));
  BoxEdit.setText(area.box);
  AreaFileEdit.setPlaceholderText(QStringLiteral("範囲のポリゴンのシェープファイル"));
  AreaFileEdit.setText(area.shapefile);
  // Entry 0 also stands when the chosen source is no longer in the list, so the area then falls
  // back to none.
  int entry = 0;
  switch (area.kind) {
    case AreaKind::kNone:
      break;
    case AreaKind::kBox:
      entry = 1;
      break;
    case AreaKind::kShapefile:
      entry = 2;
      break;
    case AreaKind::kSourceBox:
      for (std::size_t i = 0; i < sources_.size(); ++i) {
        if (Q(sources_[i].path) == area.source) entry = kSourceBoxEntries + static_cast<int>(i);
      }
      break;
  }
  // The change signal is not connected yet, so this does not enable or disable the inputs; the
  // call of ShowAreaInputs below does it for the first display.
  AreaBox.setCurrentIndex(entry);
  Buttons.button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  Buttons.button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
  // could then press one of these instead of OK.
  for (QPushButton* button : {&AreaFileButton, &OpenProjectButton, &SaveProjectButton}) {
    button->setAutoDefault(false);
  }

  auto* areaFile = new QHBoxLayout;
  areaFile->addWidget(&AreaFileEdit);
  areaFile->addWidget(&AreaFileButton);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("範囲"), &AreaBox);
  form->addRow(QStringLiteral("座標"), &BoxEdit);
  form->addRow(QStringLiteral("シェープファイル"), areaFile);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(&OpenProjectButton);
  bottom->addWidget(&SaveProjectButton);
  bottom->addStretch();
  bottom->addWidget(&Buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral(
          "空の欄は画層用フィールド名と詳細設定のとおりです。画層名の既定はファイル名です"),
      this));
  layout->addWidget(&SourceTable);
  layout->addLayout(form);
  layout->addLayout(bottom);

  ShowAreaInputs();
  QObject::connect(&AreaBox, &QComboBox::currentIndexChanged, this,
                   [this] { RunHandler(this, [this] { ShowAreaInputs(); }); });
  ConnectClick(AreaFileButton, *this, &TSiteF::AreaFileButtonClick);
  // The dialog only closes with a result code; its caller does the opening or saving. Opening
  // skips the area check in done(), saving passes through it.
  QObject::connect(&OpenProjectButton, &QPushButton::clicked, this, [this] { done(kOpenProject); });
  QObject::connect(&SaveProjectButton, &QPushButton::clicked, this, [this] { done(kSaveProject); });
  QObject::connect(&Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(&Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The row must exist and the column must be one of the three editor columns: the file column holds
// an item, not a widget, so cellWidget gives null there.
QWidget& TSiteF::Cell(int row, int column) const {
  return *SourceTable.cellWidget(row, column);
}

// The unchecked casts here and in the next two methods hold because the constructor puts exactly
// these widget types into the columns.
QLineEdit& TSiteF::LayerEdit(int row) const {
  return static_cast<QLineEdit&>(Cell(row, kLayerColumn));
}

FieldBox& TSiteF::LayerFieldBox(int row) const {
  return static_cast<FieldBox&>(Cell(row, kLayerFieldColumn));
}

FieldBox& TSiteF::LabelFieldBox(int row) const {
  return static_cast<FieldBox&>(Cell(row, kLabelFieldColumn));
}

// Starts from the copies taken at construction, so whatever a source holds beyond the three edited
// values is passed on unchanged. Blanks around a typed value are dropped, and a cell of blanks
// counts as empty.
std::vector<SiteSource> TSiteF::Sources() const {
  std::vector<SiteSource> sources = sources_;
  for (int row = 0; row < static_cast<int>(sources.size()); ++row) {
    SiteSource& source = sources[static_cast<std::size_t>(row)];
    source.layer = LayerEdit(row).text().trimmed().toStdString();
    source.settings.layerField = LayerFieldBox(row).text().trimmed().toStdString();
    source.settings.labelField = LabelFieldBox(row).text().trimmed().toStdString();
  }
  return sources;
}

// Both texts are returned whatever the kind, so a typed box is still there when the dialog is
// opened again with this choice, even if another kind was selected.
AreaChoice TSiteF::Area() const {
  AreaChoice area;
  area.box = BoxEdit.text().trimmed();
  area.shapefile = AreaFileEdit.text().trimmed();
  const int entry = AreaBox.currentIndex();
  if (entry >= kSourceBoxEntries) {
    area.kind = AreaKind::kSourceBox;
    // With three fixed entries, entry 4 is sources_[1].
    area.source = Q(sources_.at(static_cast<std::size_t>(entry - kSourceBoxEntries)).path);
  } else {
    area.kind = entry == 1 ? AreaKind::kBox : entry == 2 ? AreaKind::kShapefile : AreaKind::kNone;
  }
  return area;
}

// Only the input of the selected kind is enabled; the others keep their text.
void TSiteF::ShowAreaInputs() {
  const AreaKind kind = Area().kind;
  BoxEdit.setEnabled(kind == AreaKind::kBox);
  AreaFileEdit.setEnabled(kind == AreaKind::kShapefile);
  AreaFileButton.setEnabled(kind == AreaKind::kShapefile);
}

void TSiteF::AreaFileButtonClick() {
  AreaFileDialog.SetFilter(QStringLiteral("Shape files (*.shp)|*.SHP|Alls files (*.*)|*.*"));
  // While the file dialog holds no name, it is pointed at the first source's folder:
  // /data/roads.shp gives /data/.
  if (AreaFileDialog.FileName().isEmpty() && !sources_.empty()) {
    AreaFileDialog.SetFileName(QFileInfo(Q(sources_.front().path)).absolutePath() +
                               QLatin1Char('/'));
  }
  if (AreaFileDialog.Execute()) AreaFileEdit.setText(AreaFileDialog.FileName());
}

// QDialog's accept() and reject() both end here, so one override covers OK, Cancel and the two
// project buttons. Returning without calling the base keeps the dialog open with everything typed.
void TSiteF::done(int result) {
  // Cancelling and opening a project discard the choices, so a wrong area must not hold the dialog
  // open for them.
  if (result == Accepted || result == kSaveProject) {
    const AreaChoice area = Area();
    if (area.kind == AreaKind::kBox && !ParseAreaBox(area.box)) {
      ShowErrorBox(this, AreaBoxRefusal(area.box));
      return;
    }
    if (area.kind == AreaKind::kShapefile && area.shapefile.isEmpty()) {
      ShowErrorBox(this, QStringLiteral("範囲のポリゴンのシェープファイルを選んでください"));
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace dravik
