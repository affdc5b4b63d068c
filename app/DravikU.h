// The main window: the two paths, the two options, the convert button and
// the conversion log.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/DetailOptions.h"
#include "app/FieldBox.h"
#include "app/FileDialog.h"
#include "app/LogMemo.h"
#include "app/ShapefileBatch.h"
#include "app/ShapefileDrop.h"
#include "app/SiteArea.h"
#include "convert/inspect/ShapefileSummary.h"
#include "convert/run/ConvertShapefile.h"

namespace dravik {

class TDravikF : public QWidget {
 public:
  // The window as its definition gives it; FormCreate runs last. The convert
  // button runs `convert` on a thread of its own. The detail settings are
  // kept in `settingsFile`.
  explicit TDravikF(ConvertFunction convert = ConvertShapefile,
                    QString settingsFile = DefaultSettingsFile());
  // A run still going is stopped and waited for.
  ~TDravikF() override;

  // Components, owned by the window.
  QLabel Label1;             // caption of the shapefile box
  QLineEdit Edit1;           // the shapefile (several, each in quotes)
  QPushButton Button1;       // 参照: picks the shapefile(s)
  QLabel Label2;             // caption of the drawing box
  QLineEdit Edit2;           // the drawing, or with several shapefiles their folder
  QPushButton Button2;       // 参照: picks the drawing (or the folder)
  QPushButton Button3;       // 変換: starts the run; 中止 while it runs
  QPushButton Button4;       // 閉じる: closes the window
  FileDialog OpenDialog1;    // Button1's dialog
  FileDialog SaveDialog1;    // Button2's dialog for one drawing
  QLabel Label3;             // caption of the record limit box
  QLineEdit Edit3;           // 最大Elm数: the record limit
  QLabel Label4;             // caption of the layer field box
  FieldBox Edit4;            // 画層用フィールド名: the layer field
  LogMemo Memo1;             // the conversion log
  QPushButton Button5;       // 詳細設定: the detail settings dialog
  QLabel Label5;             // the chosen shapefile's summary
  QLabel Label6;             // the notice on data in degrees
  QPushButton Button6;       // accepts the notice's proposal
  FileDialog FolderDialog1;  // the second 参照 for several shapefiles: their drawings' folder
  QCheckBox CheckBox1;       // 一つの図面にまとめる: one drawing of all the files
  QPushButton Button7;       // 一覧と範囲: each file's settings, the area, the project file
  FileDialog ProjectOpenDialog1;
  FileDialog ProjectSaveDialog1;

  // Event handlers.
  void Button4Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void FormCreate();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void CheckBox1Click();

  // What choosing a shapefile with Button1 does, also for a path given on
  // the command line or dropped onto the window: `path` goes into Edit1 and
  // the DXF path proposed from it into Edit2, and the two dialogs open at
  // them the next time.
  void ChooseShapefile(const QString& path);
  // The same for one or more shapefiles. Several go into Edit1 each in
  // quotes, and Edit2 is emptied: their drawings go beside them until the
  // user chooses a folder.
  void ChooseShapefiles(const QStringList& paths);

  // Fills the window from the project file at `path`: the files, each one's
  // settings, the area, the one drawing and its target system.
  void OpenProject(const QString& path);
  // Writes what the window holds of a drawing of several into a project file.
  void SaveProject(const QString& path);

  // The area the next run's drawing is cut to.
  const AreaChoice& Area() const { return area_; }

  // From the convert button's click until the run has ended and the window
  // has reported its end.
  bool Converting() const { return run_ != nullptr; }

  // The detail settings as the next run takes them.
  const DetailOptions& Options() const { return options_; }
  // The shapefile in Edit1 (the first, of several) as last read; nothing when
  // it could not be read.
  const std::optional<ShapefileSummary>& Summary() const { return summary_; }

 protected:
  // Closing during a run stops the run; the window closes when it has ended.
  void closeEvent(QCloseEvent* event) override;

 private:
  struct ActiveRun;

  void RunEnded(const std::exception_ptr& error);
  void ReportRunEnd(const std::exception_ptr& error);
  void SetControlsForRun(bool converting);
  void ShowProgress();
  void ShapefileTyped(const QString& path);
  void ReadShapefile();
  void ShowOutputBox();
  void ShowSummary();
  void ShowNotice();
  void StartRunFromKeyboard();
  std::vector<BatchFile> BatchFiles(const ConversionOptions& options,
                                    const QStringList& shapefiles) const;
  bool ConfirmNamedFields(std::vector<BatchFile>& files);
  void NoteBlockHeads(std::vector<BatchFile>& files) const;
  bool AskToRestoreIndex(std::vector<BatchFile>& files);
  void StartRun(ConversionOptions options, std::vector<BatchFile> batch);
  QString ProposedOutput(const QString& shapefiles) const;
  QStringList SourcePaths() const;
  std::optional<ShapefileSummary> SummaryOf(const QString& path) const;
  std::vector<SiteSource> SitesForRun() const;
  void ApplyArea(ConversionOptions& options) const;
  std::vector<std::string> RunNotes(const ConversionOptions& options) const;
  void StartSiteRun(ConversionOptions options);

  ShapefileDropTarget dropTarget_;
  ConvertFunction convert_;
  QString settingsFile_;
  LoadedDetailOptions loaded_;  // as the settings file gave them at the start
  DetailOptions options_;
  std::optional<ShapefileSummary> summary_;
  // With several shapefiles, the summary of each, in Edit1's order; nothing
  // for one that could not be read.
  std::vector<std::optional<ShapefileSummary>> summaries_;
  // Each shapefile in degrees goes into the system proposed for it, as
  // accepted for several (the first's summary_ is also summaries_'s first).
  bool ownZones_ = false;
  // Each file's settings of a drawing of several, kept by its path.
  std::vector<SiteSource> sites_;
  AreaChoice area_;
  QString summaryError_;  // why the shapefile could not be read
  QString summaryPath_;   // the Edit1 text the summary was read for
  QString proposedDxf_;   // the DXF path last proposed into Edit2
  QTimer progressTimer_;
  QElapsedTimer runClock_;
  bool closeWhenRunEnds_ = false;
  // Last: a run still going ends before anything it reports to.
  std::unique_ptr<ActiveRun> run_;
};

}  // namespace dravik
