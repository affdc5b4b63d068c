// The window's drawing of several sources: the one-drawing choice, the list
// of each file's settings, the area and the project file.
#include <QFileInfo>
#include <utility>

#include "app/DravikU.h"
#include "app/HandlerGuard.h"
#include "app/ShapefileList.h"
#include "app/SiteSources.h"
#include "app/SiteU.h"
#include "convert/ConversionError.h"
#include "convert/site/SiteProjectWriter.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString ProjectFilter() {
  return QStringLiteral("Project files (*.toml)|*.TOML|Alls files (*.*)|*.*");
}

}  // namespace

QStringList TDravikF::SourcePaths() const {
  const QString text = Edit1.text();
  if (const QStringList several = SeveralShapefiles(text); !several.isEmpty()) return several;
  return text.trimmed().isEmpty() ? QStringList() : QStringList{text};
}

// One drawing of all goes beside the first file; else as for each file.
QString TDravikF::ProposedOutput(const QString& shapefiles) const {
  const QStringList several = SeveralShapefiles(shapefiles);
  if (CheckBox1.isChecked()) {
    if (!several.isEmpty()) return SiteDrawingOf(several.front());
    return shapefiles.trimmed().isEmpty() ? QString() : SiteDrawingOf(shapefiles);
  }
  if (shapefiles.isEmpty() || !several.isEmpty()) return {};
  return DrawingOf(shapefiles, QString());
}

std::optional<ShapefileSummary> TDravikF::SummaryOf(const QString& path) const {
  const qsizetype at = SourcePaths().indexOf(path);
  if (at < 0) return std::nullopt;
  if (summaries_.empty()) return at == 0 ? summary_ : std::nullopt;
  return summaries_.at(static_cast<std::size_t>(at));
}

// Each file's fields as chosen in the list; one left empty takes the
// window's, so that the run, the checks before it and a saved project all
// see the fields each file is converted with.
std::vector<SiteSource> TDravikF::SitesForRun() const {
  std::vector<SiteSource> sources = KeptSources(SourcePaths(), sites_);
  for (SiteSource& source : sources) {
    if (source.settings.layerField.empty()) source.settings.layerField = Edit4.text().toStdString();
    if (source.settings.labelField.empty()) source.settings.labelField = options_.labelField;
  }
  return sources;
}

// Refuses a box typed wrong, and finds a source's box in the drawing's system.
void TDravikF::ApplyArea(ConversionOptions& options) const {
  switch (area_.kind) {
    case AreaKind::kNone:
      return;
    case AreaKind::kBox:
      options.clip = ParseAreaBox(area_.box);
      if (!options.clip) throw EConversionError(AreaBoxRefusal(area_.box).toStdString(), "");
      return;
    case AreaKind::kShapefile:
      options.clipTo = area_.shapefile.toStdString();
      return;
    case AreaKind::kSourceBox:
      break;
  }
  const std::optional<ShapefileSummary> summary = SummaryOf(area_.source);
  if (!summary) {
    throw EConversionError("範囲にするファイルが一覧にないか、読めません",
                           area_.source.toStdString());
  }
  const std::vector<SiteSource> sources = KeptSources({area_.source}, sites_);
  const std::string& fromCrs =
      sources.front().settings.fromCrs.empty() ? options.fromCrs : sources.front().settings.fromCrs;
  options.clip = SourceBoxInDrawing(area_.source.toStdString(), *summary, fromCrs, options.toCrs);
}

// What the log says of every file's run: the area, and a record limit that
// converts nothing.
std::vector<std::string> TDravikF::RunNotes(const ConversionOptions& options) const {
  std::vector<std::string> notes;
  if (options.clip) notes.push_back("範囲：" + AreaBoxText(*options.clip).toStdString());
  if (!options.clipTo.empty()) notes.push_back("範囲：" + options.clipTo);
  if (ParseMaxElementCount(options.maxElementCountText).value_or(1) <= 0) {
    notes.emplace_back("警告：最大Elm数が 0 以下なので、どのレコードも変換しません");
  }
  return notes;
}

// One run of every file into the drawing Edit2 names. The questions before
// it are asked of each file with the fields it is converted with.
void TDravikF::StartSiteRun(ConversionOptions options) {
  options.sources = SitesForRun();
  if (options.sources.empty()) {
    throw EConversionError("まとめるシェープファイルがありません", "");
  }
  options.dxfPath = Edit2.text().toStdString();
  // Each source names its own fields.
  options.layerFieldText.clear();
  options.labelField.clear();
  std::vector<BatchFile> checks;
  for (const SiteSource& source : options.sources) {
    checks.push_back({options, {}});
    ConversionOptions& check = checks.back().options;
    check.shapefilePath = source.path;
    check.layerFieldText = source.settings.layerField;
    check.labelField = source.settings.labelField;
    check.elevationField = source.settings.elevationField.value_or(options.elevationField);
  }
  if (!AskToRestoreIndex(checks) || !ConfirmNamedFields(checks)) return;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    options.restoreIndex = options.restoreIndex || checks[i].options.restoreIndex;
    options.sources[i].settings.labelField = checks[i].options.labelField;
  }
  for (const SiteSource& source : options.sources) {
    Memo1.AppendLine(QStringLiteral("シェープファイル：") + Q(source.path));
  }
  if (const std::string drawing = DxfFileName(options.dxfPath); !drawing.empty()) {
    Memo1.AppendLine(Q("図面：" + drawing));
  }
  for (const std::string& note : RunNotes(options)) Memo1.AppendLine(Q(note));
  for (const BatchFile& check : checks) {
    for (const std::string& note : check.notes) Memo1.AppendLine(Q(note));
  }
  StartRun(std::move(options), {});
}

// The choice changes what Edit2 names: one drawing, or each file's.
void TDravikF::CheckBox1Click() {
  proposedDxf_ = ProposedOutput(Edit1.text());
  Edit2.setText(proposedDxf_);
  if (!proposedDxf_.isEmpty()) SaveDialog1.SetFileName(proposedDxf_);
  ShowOutputBox();
}

void TDravikF::Button7Click() {
  if (summaryPath_ != Edit1.text()) ReadShapefile();
  std::vector<TSiteF::Row> rows;
  for (const SiteSource& source : KeptSources(SourcePaths(), sites_)) {
    const std::optional<ShapefileSummary> summary = SummaryOf(Q(source.path));
    rows.push_back({source, summary ? summary->fields : std::vector<FieldSummary>{}});
  }
  TSiteF dialog(this, rows, area_, Edit4.text(), Q(options_.labelField));
  const int result = dialog.exec();
  if (result == QDialog::Accepted || result == TSiteF::kSaveProject) {
    sites_ = dialog.Sources();
    area_ = dialog.Area();
  }
  if (result == TSiteF::kSaveProject) {
    ProjectSaveDialog1.SetFilter(ProjectFilter());
    if (ProjectSaveDialog1.FileName().isEmpty() && !SourcePaths().isEmpty()) {
      ProjectSaveDialog1.SetFileName(
          Q(ChangeFileExt(SiteDrawingOf(SourcePaths().front()).toStdString(), ".toml")));
    }
    if (ProjectSaveDialog1.Execute()) SaveProject(ProjectSaveDialog1.FileName());
  } else if (result == TSiteF::kOpenProject) {
    ProjectOpenDialog1.SetFilter(ProjectFilter());
    if (ProjectOpenDialog1.Execute()) OpenProject(ProjectOpenDialog1.FileName());
  }
}

void TDravikF::OpenProject(const QString& path) {
  const SiteProject project = ReadSiteProject(path.toStdString());
  QStringList paths;
  for (const SiteSource& source : project.sources) paths << Q(source.path);
  sites_ = project.sources;
  area_ = {};
  if (project.clip) {
    area_ = {AreaKind::kBox, AreaBoxText(*project.clip), {}, {}};
  } else if (!project.clipTo.empty()) {
    area_ = {AreaKind::kShapefile, {}, Q(project.clipTo), {}};
  }
  if (options_.toCrs != project.toCrs) {
    options_.toCrs = project.toCrs;
    SaveDetailOptions(options_, settingsFile_);
  }
  ownZones_ = false;
  CheckBox1.setChecked(true);
  ChooseShapefiles(paths);
  if (!project.output.empty()) {
    Edit2.setText(Q(project.output));
    SaveDialog1.SetFileName(Edit2.text());
  }
  ProjectSaveDialog1.SetFileName(path);
  Memo1.AppendLine(QStringLiteral("プロジェクト：") + path);
}

// The drawing's path goes in only for one drawing of all.
void TDravikF::SaveProject(const QString& path) {
  ConversionOptions options;
  options_.ApplyTo(options);
  ApplyArea(options);
  SiteProject project;
  if (CheckBox1.isChecked()) project.output = Edit2.text().toStdString();
  project.toCrs = options_.toCrs;
  project.clip = options.clip;
  project.clipTo = options.clipTo;
  project.sources = SitesForRun();
  // A project file without a source is one that no program reads.
  if (project.sources.empty()) {
    throw EConversionError("プロジェクトに入れるシェープファイルがありません", path.toStdString());
  }
  WriteSiteProject(project, path.toStdString());
  ProjectSaveDialog1.SetFileName(path);
  Memo1.AppendLine(QStringLiteral("プロジェクトを保存しました：") + path);
}

}  // namespace dravik
