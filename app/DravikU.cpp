#include "app/DravikU.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPalette>
#include <QScrollBar>
#include <array>
#include <initializer_list>
#include <utility>

#include "app/Application.h"
#include "app/BackgroundRun.h"
#include "app/BusyCursor.h"
#include "app/CrsChoice.h"
#include "app/HandlerGuard.h"
#include "app/OptionsU.h"
#include "app/ShapefileList.h"
#include "app/SiteSources.h"
#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "convert/MissingIndexFile.h"
#include "convert/checks/NamedFields.h"
#include "convert/checks/SharedDrawings.h"
#include "convert/coords/PlaneZones.h"
#include "convert/shapefile/ShapefileCheck.h"
#include "convert/sources/ZipShapefiles.h"
#include "rtl/InOutError.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

// A run that ends sooner shows no progress line; its log reads as it always did.
constexpr int kProgressDelayMs = 500;
constexpr int kProgressIntervalMs = 100;

// "変換中 ■■■■■□□□… 25% (2500 / 10000 レコード)": converting, the bar, records done of the total;
// in a batch "変換中 ファイル 2 / 3 ■■…", the shapefile's number before the bar.
// Short enough for one line of the log with a file count and millions of
// records.
QString ProgressLineText(const RunProgress& progress, int file, int files) {
  constexpr int kBarCells = 10;
  const int percent = ProgressPercent(progress);
  const int filled = percent * kBarCells / 100;
  const QString which =
      files > 1 ? QStringLiteral("ファイル %1 / %2 ").arg(file).arg(files) : QString();
  return QStringLiteral("変換中 ") + which + QString(filled, QChar(u'■')) +
         QString(kBarCells - filled, QChar(u'□')) +
         QStringLiteral(" %1% (%2 / %3 レコード)")
             .arg(percent)
             .arg(progress.recordsDone)
             .arg(progress.recordsTotal);
}

// Labels size themselves to their text.
void PlaceLabel(QLabel& label, const QString& text, int left, int top) {
  label.setText(text);
  label.move(left, top);
  label.adjustSize();
}

// No button is a default button: Enter presses nothing.
void PlaceButton(QPushButton& button, const QString& text, int left, int top, int width,
                 int height) {
  button.setText(text);
  button.setAutoDefault(false);
  button.setDefault(false);
  button.setGeometry(left, top, width, height);
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// "タイプ：Arc　レコード数：2　座標系：JGD2011　文字コード：UTF-8".
QString SummaryText(const ShapefileSummary& summary) {
  const QString crs = !summary.prjCrsName           ? QStringLiteral("不明（.prj なし）")
                      : summary.prjCrsName->empty() ? QStringLiteral("不明（.prj を読めません）")
                                                    : Q(*summary.prjCrsName);
  return QStringLiteral("タイプ：%1　レコード数：%2　座標系：%3　文字コード：%4")
      .arg(Q(summary.shapeTypeName))
      .arg(summary.recordCount)
      .arg(crs, Q(summary.encodingName));
}

}  // namespace

// What the window holds while a run goes on: one shapefile's run, or with
// `files` the run of the batch.
struct TDravikF::ActiveRun {
  ActiveRun(const ConvertFunction& convert, ConversionOptions options, std::vector<BatchFile> files,
            LogMemo& log, BackgroundRun::EndHandler onEnd)
      : batch(std::move(files)),
        run(batch.Count() > 0 ? batch.Function(convert) : convert, std::move(options), log,
            std::move(onEnd)) {}

  BusyCursor cursor;
  ShapefileBatch batch;
  BackgroundRun run;  // last: its thread refers to the batch
};

// The window's definition. The boxes' texts are replaced by FormCreate
// before the window shows.
TDravikF::TDravikF(ConvertFunction convert, QString settingsFile)
    : Label1(this),
      Edit1(this),
      Button1(this),
      Label2(this),
      Edit2(this),
      Button2(this),
      Button3(this),
      Button4(this),
      OpenDialog1(this, QFileDialog::AcceptOpen),
      SaveDialog1(this, QFileDialog::AcceptSave),
      Label3(this),
      Edit3(this),
      Label4(this),
      Edit4(this),
      Memo1(this),
      Button5(this),
      Label5(this),
      Label6(this),
      Button6(this),
      FolderDialog1(this, QFileDialog::AcceptOpen, QFileDialog::Directory),
      CheckBox1(this),
      Button7(this),
      ProjectOpenDialog1(this, QFileDialog::AcceptOpen),
      ProjectSaveDialog1(this, QFileDialog::AcceptSave),
      dropTarget_([this](const QStringList& paths) {
        RunHandler(this, [this, &paths] { ChooseShapefiles(paths); });
      }),
      convert_(std::move(convert)),
      settingsFile_(std::move(settingsFile)),
      loaded_(LoadDetailOptions(settingsFile_)),
      options_(loaded_.options) {
  setWindowTitle(QStringLiteral("ShapeデータからDXFファイルを作成する"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont font(QString::fromUtf8(kWindowFontFamily));
  font.setPixelSize(12);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  // The window's definition, with the summary and the notice below the log.
  setFixedSize(526, 382);
  move(192, 119);

  PlaceLabel(Label1, QStringLiteral("シェープファイル名(SHP)"), 8, 8);
  Edit1.setGeometry(16, 24, 385, 20);
  Edit1.setText(QStringLiteral("Edit1"));
  PlaceButton(Button1, QStringLiteral("参　照"), 328, 0, 73, 25);
  PlaceLabel(Label2, QStringLiteral("ＤＸＦファイル名(DXF)"), 8, 56);
  Edit2.setGeometry(16, 72, 385, 20);
  Edit2.setText(QStringLiteral("Edit2"));
  PlaceButton(Button2, QStringLiteral("参　照"), 328, 48, 75, 25);
  PlaceButton(Button3, QStringLiteral("変　換"), 424, 24, 75, 25);
  PlaceButton(Button4, QStringLiteral("閉じる"), 424, 104, 75, 25);
  PlaceLabel(Label3, QStringLiteral("最大Elm数"), 168, 112);
  Edit3.setGeometry(176, 128, 49, 20);
  Edit3.setText(QStringLiteral("Edit3"));
  PlaceLabel(Label4, QStringLiteral("画層用フィールド名"), 8, 104);
  Edit4.setGeometry(16, 128, 121, 20);
  Edit4.setText(QStringLiteral("Edit4"));
  Memo1.setGeometry(16, 160, 489, 113);
  Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1.setTabChangesFocus(true);
  Memo1.setPlainText(QStringLiteral("Memo1"));
  PlaceButton(Button5, QStringLiteral("詳細設定"), 424, 132, 75, 25);
  Label5.setGeometry(16, 278, 489, 14);
  // Room for the systems line and a notice of up to four lines.
  Label6.setGeometry(16, 296, 400, 80);
  Label6.setWordWrap(true);
  Label6.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PlaceButton(Button6, QStringLiteral("提案を採用"), 424, 300, 75, 25);
  Button6.hide();
  // In the room beside the record limit and between 変換 and 閉じる.
  CheckBox1.setText(QStringLiteral("一つの図面にまとめる"));
  CheckBox1.setGeometry(240, 128, 170, 20);
  CheckBox1.setToolTip(QStringLiteral("複数のファイルを一つの DXF ファイルに描く"));
  PlaceButton(Button7, QStringLiteral("一覧と範囲"), 424, 66, 75, 25);
  Button7.setToolTip(
      QStringLiteral("ファイルごとの画層名とフィールド、図面の範囲、プロジェクトファイル"));
  OpenDialog1.AllowSeveral();

  setTabOrder(&Edit1, &Button1);
  setTabOrder(&Button1, &Edit2);
  setTabOrder(&Edit2, &Button2);
  setTabOrder(&Button2, &Button3);
  setTabOrder(&Button3, &Button4);
  setTabOrder(&Button4, &Edit3);
  setTabOrder(&Edit3, &Edit4);
  setTabOrder(&Edit4, &CheckBox1);
  setTabOrder(&CheckBox1, &Button7);
  setTabOrder(&Button7, &Memo1);
  setTabOrder(&Memo1, &Button5);
  setTabOrder(&Button5, &Button6);

  ConnectClick(Button4, *this, &TDravikF::Button4Click);
  ConnectClick(Button1, *this, &TDravikF::Button1Click);
  ConnectClick(Button2, *this, &TDravikF::Button2Click);
  ConnectClick(Button3, *this, &TDravikF::Button3Click);
  ConnectClick(Button5, *this, &TDravikF::Button5Click);
  ConnectClick(Button6, *this, &TDravikF::Button6Click);
  ConnectClick(Button7, *this, &TDravikF::Button7Click);
  ConnectClick(CheckBox1, *this, &TDravikF::CheckBox1Click);
  QObject::connect(&Edit1, &QLineEdit::textEdited, this, [this](const QString& path) {
    RunHandler(this, [this, &path] { ShapefileTyped(path); });
  });
  QObject::connect(&Edit1, &QLineEdit::editingFinished, this,
                   [this] { RunHandler(this, [this] { ReadShapefile(); }); });
  for (QLineEdit* box : {&Edit1, &Edit2, &Edit3, Edit4.lineEdit()}) {
    QObject::connect(box, &QLineEdit::returnPressed, this,
                     [this] { RunHandler(this, [this] { StartRunFromKeyboard(); }); });
  }
  for (QWidget* target : std::initializer_list<QWidget*>{this, &Edit1, &Edit2, &Edit3,
                                                         Edit4.lineEdit(), Memo1.viewport()}) {
    dropTarget_.Watch(*target);
  }
  progressTimer_.setInterval(kProgressIntervalMs);
  QObject::connect(&progressTimer_, &QTimer::timeout, this,
                   [this] { RunHandler(this, [this] { ShowProgress(); }); });
  RunHandler(this, [this] { FormCreate(); });
}

TDravikF::~TDravikF() = default;

void TDravikF::Button4Click() {
  close();
}

void TDravikF::Button1Click() {
  // "Alls files" is the window's own spelling, kept on purpose in both dialogs.
  OpenDialog1.SetFilter(
      QStringLiteral("Shape files (*.shp;*.zip)|*.SHP;*.ZIP|Alls files (*.*)|*.*"));
  if (!OpenDialog1.Execute()) return;
  ChooseShapefiles(OpenDialog1.FileNames());
}

// For several shapefiles the box holds the folder of their drawings, unless
// they go into one drawing.
void TDravikF::Button2Click() {
  if (const QStringList several = SeveralShapefiles(Edit1.text());
      !several.isEmpty() && !CheckBox1.isChecked()) {
    // At the folder chosen, or the first shapefile's, however the list came.
    FolderDialog1.SetFileName(Edit2.text().isEmpty() ? QFileInfo(several.front()).absolutePath()
                                                     : Edit2.text());
    if (FolderDialog1.Execute()) Edit2.setText(FolderDialog1.FileName());
    return;
  }
  SaveDialog1.SetFilter(QStringLiteral("DXF files (*.dxf)|*.DXF|Alls files (*.*)|*.*"));
  if (!SaveDialog1.Execute()) return;
  Edit2.setText(SaveDialog1.FileName());
}

void TDravikF::Button3Click() {
  if (run_) {
    run_->run.Cancel();
    return;
  }
  // A limit that is no number would convert nothing: refused before
  // anything is created.
  if (!ParseMaxElementCount(Edit3.text().toStdString())) {
    throw EInOutError(kIoInvalidNumber, IoOperation::kRead, "");
  }
  if (summaryPath_ != Edit1.text()) ReadShapefile();
  ConversionOptions options;
  options_.ApplyTo(options);
  options.maxElementCountText = Edit3.text().toStdString();
  options.layerFieldText = Edit4.text().toStdString();
  ApplyArea(options);
  if (CheckBox1.isChecked()) {
    StartSiteRun(std::move(options));
    return;
  }
  const QStringList several = SeveralShapefiles(Edit1.text());
  std::vector<BatchFile> files;
  if (several.isEmpty()) {
    options.shapefilePath = Edit1.text().toStdString();
    options.dxfPath = Edit2.text().toStdString();
    files.push_back({options, {}});
  } else {
    files = BatchFiles(options, several);
  }
  NoteBlockHeads(files);
  for (BatchFile& file : files) {
    for (std::string& note : RunNotes(options)) file.notes.push_back(std::move(note));
  }
  if (!AskToRestoreIndex(files) || !ConfirmNamedFields(files)) return;
  if (several.isEmpty()) {
    // One shapefile: its lines before the run's, and its failure in the error box.
    Memo1.AppendLine(QStringLiteral("シェープファイル：") + Edit1.text());
    for (const std::string& note : files.front().notes) Memo1.AppendLine(Q(note));
    StartRun(std::move(files.front().options), {});
  } else {
    StartRun(std::move(options), std::move(files));
  }
}

// The shapefiles' runs with their drawings beside them, or in the folder
// Edit2 names. Two that would write one drawing (one name, or two names of
// one file in the folder itself), and a drawing that is a file one of them
// is read from, are refused before anything is converted (FindBatchClash).
std::vector<BatchFile> TDravikF::BatchFiles(const ConversionOptions& options,
                                            const QStringList& shapefiles) const {
  const QString folder = Edit2.text();
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
    throw EConversionError("DXF の出力先フォルダがありません", folder.toStdString());
  }
  std::vector<BatchFile> files;
  std::vector<BatchDrawing> drawings;
  for (const QString& shapefile : shapefiles) {
    files.push_back({options, {}});
    files.back().options.shapefilePath = shapefile.toStdString();
    files.back().options.dxfPath = DrawingOf(shapefile, folder).toStdString();
    drawings.push_back({files.back().options.shapefilePath, files.back().options.dxfPath});
  }
  if (const std::optional<BatchClash> clash = FindBatchClash(drawings)) {
    const std::string& drawing = drawings[clash->job].drawing;
    // As the run itself refuses a drawing that is one of its inputs.
    if (clash->input) {
      throw EConversionError("出力先が " + clash->other + " と同じファイルです", drawing);
    }
    throw EConversionError("同じ DXF ファイルになります（" + drawings[clash->job].shapefile +
                               " と " + drawings[clash->otherJob].shapefile + "）",
                           clash->other);
  }
  return files;
}

// Each shapefile's own zone where each goes into its own (the run's log then
// names the systems), and at the head of its block of the log the drawing it
// is written to.
void TDravikF::NoteBlockHeads(std::vector<BatchFile>& files) const {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::optional<ShapefileSummary>& summary =
        summaries_.empty() ? summary_ : summaries_.at(i);
    DrawingOptions& options = files[i].options;
    if (ownZones_ && summary) options = WithOwnZone(options, *summary);
    // The drawing as the run names it: a typed path's extension becomes .dxf.
    if (const std::string drawing = DxfFileName(files[i].options.dxfPath); !drawing.empty()) {
      files[i].notes.push_back("図面：" + drawing);
    }
  }
}

// With `batch`, its files one after the other; else the run of `options`.
void TDravikF::StartRun(ConversionOptions options, std::vector<BatchFile> batch) {
  const auto onEnd = [this](const std::exception_ptr& error) {
    RunHandler(this, [this, &error] { RunEnded(error); });
    if (std::exchange(closeWhenRunEnds_, false)) close();
  };
  run_ = std::make_unique<ActiveRun>(convert_, std::move(options), std::move(batch), Memo1, onEnd);
  SetControlsForRun(true);
}

void TDravikF::RunEnded(const std::exception_ptr& error) {
  run_.reset();
  SetControlsForRun(false);
  ReportRunEnd(error);
}

// "終了" after a completed run, "中止" after a cancelled one; a failure
// leaves the handler for the error box.
void TDravikF::ReportRunEnd(const std::exception_ptr& error) {
  if (!error) {
    Memo1.AppendLine(QStringLiteral("終了"));
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const EConversionCancelled&) {
    Memo1.AppendLine(QStringLiteral("中止"));
  } catch (const EBatchFailures& e) {
    // Every shapefile had its turn: each failure is in its block of the
    // log, and their count goes into the log and the error box.
    Memo1.AppendLine(QString::fromUtf8(e.what()));
    Memo1.AppendLine(QStringLiteral("終了"));
    throw;
  }
}

// During a run nothing can change its inputs, the convert button stops it,
// and the log belongs to the run.
void TDravikF::SetControlsForRun(bool converting) {
  const std::array<QWidget*, 10> inputs = {&Edit1,   &Edit2,   &Edit3,   &Edit4,   &Button1,
                                           &Button2, &Button5, &Button6, &Button7, &CheckBox1};
  for (QWidget* input : inputs) input->setEnabled(!converting);
  dropTarget_.SetAccepting(!converting);
  Button3.setText(converting ? QStringLiteral("中　止") : QStringLiteral("変　換"));
  // Read-only keeps the progress line last; no undo step reaches into the run's lines.
  Memo1.setReadOnly(converting);
  Memo1.setUndoRedoEnabled(!converting);
  if (converting) {
    runClock_.start();
    progressTimer_.start();
  } else {
    progressTimer_.stop();
    Memo1.RemoveProgressLine();
  }
}

void TDravikF::ShowProgress() {
  if (!run_ || runClock_.elapsed() < kProgressDelayMs) return;
  if (const std::optional<RunProgress> progress = run_->run.Progress()) {
    Memo1.ShowProgressLine(ProgressLineText(*progress, run_->batch.Current(), run_->batch.Count()));
  }
}

void TDravikF::closeEvent(QCloseEvent* event) {
  if (run_) {
    closeWhenRunEnds_ = true;
    run_->run.Cancel();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TDravikF::ChooseShapefile(const QString& path) {
  ChooseShapefiles({path});
}

void TDravikF::ChooseShapefiles(const QStringList& paths) {
  const QString text = ShapefilesText(paths);
  const QString proposed = ProposedOutput(text);
  Edit1.setText(text);
  Edit2.setText(proposed);
  proposedDxf_ = proposed;
  OpenDialog1.SetFileName(paths.front());
  if (!proposed.isEmpty()) {
    SaveDialog1.SetFileName(proposed);
  } else {
    FolderDialog1.SetFileName(QFileInfo(paths.front()).absolutePath());
  }
  ReadShapefile();
}

// A path typed by hand gets its DXF path proposed as a chosen one does,
// unless the user has put another there.
void TDravikF::ShapefileTyped(const QString& path) {
  ShowOutputBox();
  if (!Edit2.text().isEmpty() && Edit2.text() != proposedDxf_) return;
  proposedDxf_ = ProposedOutput(path);
  Edit2.setText(proposedDxf_);
}

// With several shapefiles Edit2 names the folder of their drawings; empty,
// each goes beside its shapefile, and the box says so. In one drawing, it
// names that drawing.
void TDravikF::ShowOutputBox() {
  const bool several = !SeveralShapefiles(Edit1.text()).isEmpty() && !CheckBox1.isChecked();
  Label2.setText(several ? QStringLiteral("ＤＸＦファイルの出力先フォルダ")
                         : QStringLiteral("ＤＸＦファイル名(DXF)"));
  Label2.adjustSize();
  Edit2.setPlaceholderText(several ? QStringLiteral("各シェープファイルと同じフォルダ")
                                   : QString());
}

// Reads the summary of the shapefile that Edit1 names (the first, of
// several), fills the field lists and shows what the user should know before
// converting. A new shapefile starts with its own source system and encoding.
void TDravikF::ReadShapefile() {
  const QString text = Edit1.text();
  const QStringList several = SeveralShapefiles(text);
  const QString path = several.isEmpty() ? text : several.front();
  // What was chosen for the first shapefile stays while it stays first: a
  // list retyped around it keeps its source system and encoding.
  const QStringList before = SeveralShapefiles(summaryPath_);
  if (path != (before.isEmpty() ? summaryPath_ : before.front())) options_.ForgetShapefile();
  if (several.isEmpty()) ownZones_ = false;
  summaryPath_ = text;
  summary_.reset();
  summaries_.clear();
  summaryError_.clear();
  if (IsZipPath(path.toStdString())) {
    summaryError_ = QStringLiteral("ZIP ファイル（中のシェープファイルは変換のときに読みます）");
  } else if (!path.trimmed().isEmpty()) {
    try {
      summary_ = ReadShapefileSummary(path.toStdString(), options_.encoding);
    } catch (const std::exception& e) {
      summaryError_ = QString::fromUtf8(e.what());
    }
  }
  for (qsizetype i = 0; i < several.size(); ++i) {
    if (i == 0) {
      summaries_.push_back(summary_);
      continue;
    }
    if (IsZipPath(several[i].toStdString())) {
      summaries_.emplace_back();
      continue;
    }
    try {
      summaries_.push_back(ReadShapefileSummary(several[i].toStdString(), options_.encoding));
    } catch (const std::exception&) {
      summaries_.emplace_back();  // the run reports it
    }
  }
  sites_ = KeptSources(SourcePaths(), sites_);
  Edit4.SetFields(summary_ ? summary_->fields : std::vector<FieldSummary>{});
  ShowOutputBox();
  ShowSummary();
  ShowNotice();
}

void TDravikF::ShowSummary() {
  const QString text = summary_ ? SummaryText(*summary_) : summaryError_;
  const qsizetype count = SeveralShapefiles(summaryPath_).size();
  if (count == 0) {
    // A long system name would hide the encoding: cut with "…", whole in the tip.
    Label5.setText(Label5.fontMetrics().elidedText(text, Qt::ElideRight, Label5.width()));
    Label5.setToolTip(text);
    return;
  }
  // The count comes first, so the line is cut at its end, with "…", where
  // the first shapefile's summary makes it too long; the tip has it whole.
  const QString line = QStringLiteral("%1 個のシェープファイル。先頭：").arg(count) + text;
  Label5.setText(Label5.fontMetrics().elidedText(line, Qt::ElideRight, Label5.width()));
  Label5.setToolTip(line);
}

// The systems the next run applies, always; under them, for data in
// degrees, the system proposed from where the data lies, which Button6
// accepts: where no target is set, or where the one kept from an earlier
// shapefile is not this one's. Several shapefiles are each proposed their
// own. Without a .prj the source is taken as JGD2011 only when the user
// accepts.
void TDravikF::ShowNotice() {
  QString applied;
  QString text;
  QString tip;
  bool proposal = false;
  if (summary_ && !summaries_.empty()) {
    // Several: the zone of each file in degrees, or the one for them all.
    QStringList zones;
    bool degrees = false;
    for (const auto& summary : summaries_) {
      if (!summary || summary->degrees == DegreesEvidence::kNone) continue;
      degrees = true;
      const ProposedCrs proposed = ProposalFor(*summary);
      zones.append(Q(ShortCrsLabel(proposed.code)));
    }
    if (ownZones_) {
      applied = QStringLiteral("座標系：緯度経度の各ファイルをその位置の系に変換（%1）")
                    .arg(zones.join(QStringLiteral("、")));
    } else {
      applied = Q(AppliedCrsLine(options_, summary_)) + QStringLiteral("（すべてのファイル）");
      if (degrees) {
        text =
            QStringLiteral("緯度経度のデータがあります。提案：各ファイルをその位置の系に変換（%1）")
                .arg(zones.join(QStringLiteral("、")));
        proposal = true;
      }
    }
  } else if (summary_) {
    const ShapefileSummary& s = *summary_;
    applied = Q(AppliedCrsLine(options_, summary_));
    const bool noPrj = !s.prjCrsName;
    const ProposedCrs proposed = ProposalFor(s);
    const QString far =
        proposed.planeZone
            ? QString()
            : QStringLiteral("（平面直角座標系の地域から約 280 km 以上離れています）");
    if (s.degrees != DegreesEvidence::kNone && options_.toCrs.empty()) {
      text = (noPrj ? QStringLiteral("緯度経度のようです（.prj がなく、範囲が ±180°・±90° の内）。")
                    : QStringLiteral("緯度経度のデータです（.prj: %1）。").arg(Q(*s.prjCrsName))) +
             QStringLiteral("このままでは図面が度の単位になります。提案（データの位置から）：") +
             (noPrj ? QStringLiteral("JGD2011 緯度経度として ") : QString()) + Q(proposed.name) +
             QStringLiteral(" に変換") + far;
      proposal = true;
    } else if (s.degrees != DegreesEvidence::kNone && options_.toCrs != proposed.code) {
      text = QStringLiteral("このファイルの位置からの提案は %1 です（いまの変換先とは違います）")
                 .arg(Q(proposed.name)) +
             far +
             (noPrj && options_.fromCrs.empty()
                  ? QStringLiteral("。.prj がないので変換元は JGD2011 緯度経度 (%1) とします")
                        .arg(QString::fromUtf8(kJgd2011Geographic))
                  : QString());
      proposal = true;
    } else if (noPrj && !options_.toCrs.empty() && options_.fromCrs.empty()) {
      if (s.degrees == DegreesEvidence::kBoxWithoutPrj) {
        text = QStringLiteral(".prj がありません。提案：変換元を JGD2011 緯度経度 (%1) とする")
                   .arg(QString::fromUtf8(kJgd2011Geographic));
        proposal = true;
      } else {
        text = QStringLiteral(
            ".prj がないので変換元の座標系が分かりません。詳細設定で変換元を指定してください");
      }
    }
    tip = Q(proposed.areas);
  }
  Label6.setText(Label6.fontMetrics().elidedText(applied, Qt::ElideRight, Label6.width()) +
                 (text.isEmpty() ? QString() : QStringLiteral("\n") + text));
  Label6.setToolTip(tip.isEmpty() ? applied : applied + QStringLiteral("\n") + tip);
  Button6.setVisible(proposal);
}

void TDravikF::Button6Click() {
  if (!summary_) return;
  if (!summaries_.empty()) {
    ownZones_ = true;
    ShowNotice();
    return;
  }
  const bool noPrj = !summary_->prjCrsName;
  const ProposedCrs proposed = ProposalFor(*summary_);
  QString done;
  if (summary_->degrees != DegreesEvidence::kNone && options_.toCrs != proposed.code) {
    options_.toCrs = proposed.code;
    done = QStringLiteral("変換先：") + Q(proposed.name);
  }
  if (noPrj && options_.fromCrs.empty()) {
    options_.fromCrs = kJgd2011Geographic;
    if (!done.isEmpty()) done += QStringLiteral("、");
    done +=
        QStringLiteral("変換元：JGD2011 緯度経度 (%1)").arg(QString::fromUtf8(kJgd2011Geographic));
  }
  SaveDetailOptions(options_, settingsFile_);
  ShowNotice();
  Label6.setText(Label6.text() + QStringLiteral("\n") + done +
                 QStringLiteral(" にしました（詳細設定で変えられます）"));
}

void TDravikF::Button5Click() {
  TOptionsF dialog(this, options_, summary_);
  if (dialog.exec() != QDialog::Accepted) return;
  const DetailOptions chosen = dialog.Options();
  const bool encodingChanged = chosen.encoding != options_.encoding;
  // A target chosen here is the one for every shapefile.
  if (chosen.toCrs != options_.toCrs) ownZones_ = false;
  options_ = chosen;
  SaveDetailOptions(options_, settingsFile_);
  if (encodingChanged) {
    // The field names are read again in the encoding chosen.
    summaryPath_ = Edit1.text();
    ReadShapefile();
  }
  ShowNotice();
}

namespace {

// What a missing field is called, and what a run without it does.
QString MissingFieldName(const MissingField& field) {
  const QString name = Q(field.name);
  switch (field.role) {
    case NamedFieldRole::kLayer:
      return QStringLiteral("画層用フィールド「%1」").arg(name);
    case NamedFieldRole::kElevation:
      return QStringLiteral("標高フィールド「%1」").arg(name);
    case NamedFieldRole::kLabel:
      break;
  }
  return QStringLiteral("ラベルのフィールド「%1」").arg(name);
}

// What a named field lacks: the table has none of that name, or one of a
// type that cannot serve (a date, logical or memo field as the elevation).
QString Absent() {
  return QStringLiteral("がテーブルにありません。");
}
QString Unusable() {
  return QStringLiteral("は日付・論理・メモのフィールドで、標高になりません。");
}

QString WithoutTheField(NamedFieldRole role) {
  switch (role) {
    case NamedFieldRole::kLayer:
      return QStringLiteral("画層はレコードごとの番号になります");
    case NamedFieldRole::kElevation:
      return QStringLiteral("標高は 0 になります");
    case NamedFieldRole::kLabel:
      break;
  }
  return QStringLiteral("ラベルは書きません");
}

// Asks a question with two answers; true for `yes`.
bool Ask(QWidget* owner, const QString& text, const QString& yes, const QString& no) {
  QMessageBox question(QMessageBox::Question, QCoreApplication::applicationName(), text,
                       QMessageBox::NoButton, owner);
  QPushButton* accept = question.addButton(yes, QMessageBox::AcceptRole);
  QPushButton* back = question.addButton(no, QMessageBox::RejectRole);
  question.setDefaultButton(back);
  question.exec();
  return question.clickedButton() == accept;
}

}  // namespace

// A field named for the layers, the elevation or the labels that a table
// lacks would give one layer per record, no height or a failed run: the user
// chooses before the run, once for all the shapefiles. False when the user
// goes back; else each file has the log's notes on what it lacks, and no
// label field that it lacks.
bool TDravikF::ConfirmNamedFields(std::vector<BatchFile>& files) {
  const bool elevationNamed =
      files.front().options.elevationField != DetailOptions().elevationField;
  std::vector<NamedFieldCheck> checks(files.size());
  QStringList texts;
  bool layerMissing = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      checks[i] = CheckNamedFields(files[i].options, elevationNamed);
    } catch (const std::exception&) {
      continue;  // the run says what is wrong with the table
    }
    if (checks[i].missing.empty()) continue;
    QStringList absent;
    QStringList unusable;
    for (const MissingField& field : checks[i].missing) {
      (field.unusable ? unusable : absent) << MissingFieldName(field);
      layerMissing |= field.role == NamedFieldRole::kLayer;
    }
    QStringList names;
    for (const std::string& name : checks[i].tableFields) names << Q(name);
    // Of several, each table is named by its shapefile.
    QString text =
        files.size() > 1 ? Q(files[i].options.shapefilePath) + QStringLiteral("：") : QString();
    if (!absent.isEmpty()) text += absent.join(QStringLiteral("、")) + Absent();
    if (!unusable.isEmpty()) text += unusable.join(QStringLiteral("、")) + Unusable();
    texts << text + QStringLiteral("\nテーブルのフィールド：") + names.join(QStringLiteral("、"));
  }
  if (texts.isEmpty()) return true;
  if (!Ask(this, texts.join(QStringLiteral("\n\n")),
           layerMissing ? QStringLiteral("番号の画層で変換") : QStringLiteral("このまま変換"),
           QStringLiteral("戻る"))) {
    return false;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const MissingField& field : checks[i].missing) {
      files[i].notes.push_back((MissingFieldName(field) +
                                (field.unusable ? Unusable() : QStringLiteral("がありません。")) +
                                WithoutTheField(field.role))
                                   .toStdString());
      if (field.role == NamedFieldRole::kLabel) files[i].options.labelField.clear();
    }
  }
  return true;
}

namespace {

// Whether the shapefile's main file is there without its index. Other
// faults are left to the run, which says what they are.
bool LacksIndex(const std::string& shapefile) {
  try {
    CheckShapefileBeforeOpening(RemoveFileExt(shapefile));
  } catch (const EMissingIndexFile&) {
    return true;
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace

// A shapefile without its index can still be read through one rebuilt from
// the main file, for this run alone; the user's folder gets nothing. Asked
// once for all the shapefiles; false when the user goes back.
bool TDravikF::AskToRestoreIndex(std::vector<BatchFile>& files) {
  QStringList missing;
  std::vector<BatchFile*> lacking;
  for (BatchFile& file : files) {
    if (!LacksIndex(file.options.shapefilePath)) continue;
    missing << Q(RemoveFileExt(file.options.shapefilePath) + ".shx");
    lacking.push_back(&file);
  }
  if (missing.isEmpty()) return true;
  if (!Ask(this,
           QStringLiteral("インデックスファイル (.shx) が見つかりません: %1\n"
                          ".shp から作り直して変換しますか（作り直した索引はこの変換にだけ使い、"
                          "フォルダには何も書きません）")
               .arg(missing.join(QStringLiteral("\n"))),
           QStringLiteral("作り直して変換"), QStringLiteral("戻る"))) {
    return false;
  }
  for (BatchFile* file : lacking) file->options.restoreIndex = true;
  return true;
}

// Enter in a box does what 変換 does, but never stops a run.
void TDravikF::StartRunFromKeyboard() {
  if (!run_) Button3Click();
}

void TDravikF::FormCreate() {
  Edit1.setText(QString());
  Edit2.setText(QString());
  Edit3.setText(QString());
  Edit4.setText(QString());
  Memo1.ReplaceLine(0, QStringLiteral("開始"));
  // Why the settings file gave none: the window starts all the same.
  if (!loaded_.warning.isEmpty()) Memo1.AppendLine(loaded_.warning);
}

}  // namespace dravik
