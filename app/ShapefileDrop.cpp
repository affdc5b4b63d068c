#include "app/ShapefileDrop.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace dravik {
namespace {

// Whether text starts like a URL: a scheme and "://" ("file:///", "https://").
bool StartsWithScheme(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1String("://"));
  if (colon < 1 || !text[0].isLetter() || text[0].unicode() > 0x7F) return false;
  for (qsizetype i = 1; i < colon; ++i) {
    const QChar c = text[i];
    const bool allowed = (c.unicode() <= 0x7F && c.isLetterOrNumber()) || c == QLatin1Char('+') ||
                         c == QLatin1Char('-') || c == QLatin1Char('.');
    if (!allowed) return false;
  }
  return true;
}

// Text that is one absolute path or one URL, as some programs drag file names.
bool TextNamesAFile(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('\n'))) return false;
  return trimmed.startsWith(QLatin1Char('/')) || StartsWithScheme(trimmed);
}

QList<QUrl> NamedUrls(const QMimeData& data) {
  if (data.hasUrls()) return data.urls();
  if (data.hasText() && TextNamesAFile(data.text())) {
    const QString text = data.text().trimmed();
    return {text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text)};
  }
  return {};
}

bool IsZip(const QFileInfo& file) {
  return file.suffix().toLower() == QLatin1String("zip");
}

bool IsShapefilePart(const QFileInfo& file) {
  const QString suffix = file.suffix().toLower();
  return file.isFile() && (suffix == QLatin1String("shp") || suffix == QLatin1String("shx") ||
                           suffix == QLatin1String("dbf") || IsZip(file));
}

// What names the shapefile: the path without its last extension; a ZIP is
// a source of its own, named by its whole path.
QString WithoutExtension(const QFileInfo& file) {
  if (IsZip(file)) return file.absoluteFilePath();
  return file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
}

}  // namespace

bool NamesFiles(const QMimeData& data) {
  return data.hasUrls() || (data.hasText() && TextNamesAFile(data.text()));
}

QStringList DroppedShapefiles(const QMimeData& data) {
  QStringList shapefiles;  // each by its path without extension
  QStringList chosen;      // and the part taken of it
  for (const QUrl& url : NamedUrls(data)) {
    if (!url.isLocalFile()) return {};
    const QFileInfo file(url.toLocalFile());
    if (!IsShapefilePart(file)) return {};
    const QString path = QDir::cleanPath(file.absoluteFilePath());
    const qsizetype known = shapefiles.indexOf(WithoutExtension(file));
    if (known < 0) {
      shapefiles << WithoutExtension(file);
      chosen << path;
    } else if (file.suffix().toLower() == QLatin1String("shp")) {
      chosen[known] = path;
    }
  }
  return chosen;
}

ShapefileDropTarget::ShapefileDropTarget(std::function<void(const QStringList&)> open)
    : open_(std::move(open)) {}

void ShapefileDropTarget::Watch(QWidget& widget) {
  widget.setAcceptDrops(true);
  widget.installEventFilter(this);
}

bool ShapefileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QObject::eventFilter(watched, event);
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  // Plain text is left to the widget: a box inserts it, the window's
  // background refuses it.
  if (data == nullptr || !NamesFiles(*data)) return false;
  const QStringList paths = accepting_ ? DroppedShapefiles(*data) : QStringList();
  if (paths.isEmpty()) {
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type == QEvent::Drop) open_(paths);
  return true;
}

}  // namespace dravik
