// Files dropped onto the window. A shapefile part (.shp, .shx or .dbf) that
// is a local file opens as if chosen with the first browse button; a drag of
// anything else that names files or URLs is refused and changes nothing. The
// boxes go on taking dragged text as text.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMimeData;
class QWidget;

namespace dravik {

// Whether a drag names files or URLs (as a URL list, or as text that is one
// absolute path or one URL) rather than carrying plain text.
bool NamesFiles(const QMimeData& data);

// The absolute local path of the shapefile part that a drag names, or an
// empty string. The drag must name only existing local files with a
// shapefile extension, all of one shapefile; of several, the .shp is taken.
QString DroppedShapefile(const QMimeData& data);

class ShapefileDropTarget : public QObject {
 public:
  // `open` receives the path of each accepted drop.
  explicit ShapefileDropTarget(std::function<void(const QString&)> open);

  // Takes the drags that reach `widget`, which accepts drops from now on.
  // Drags of plain text are left to the widget itself.
  void Watch(QWidget& widget);

  // While not accepting (a run is going), file drags are refused.
  void SetAccepting(bool accepting) { accepting_ = accepting; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> open_;
  bool accepting_ = true;
};

}  // namespace dravik
