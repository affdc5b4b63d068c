// Files dropped onto the window. Shapefile parts (.shp, .shx or .dbf) and
// ZIPs of shapefiles that are local files open as if chosen with the first
// browse button, several together as a multiple selection; a drag of anything else that
// names files or URLs is refused and changes nothing. The boxes go on taking
// dragged text as text.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace dravik {

// Whether a drag names files or URLs (as a URL list, or as text that is one
// absolute path or one URL) rather than carrying plain text.
bool NamesFiles(const QMimeData& data);

// The absolute local path of one part of each shapefile that a drag names,
// in the order named; nothing unless the drag names only existing local
// files with a shapefile extension or .zip. Of several parts of one shapefile, the
// .shp is taken.
QStringList DroppedShapefiles(const QMimeData& data);

class ShapefileDropTarget : public QObject {
 public:
  // `open` receives the paths of each accepted drop.
  explicit ShapefileDropTarget(std::function<void(const QStringList&)> open);

  // Takes the drags that reach `widget`, which accepts drops from now on.
  // Drags of plain text are left to the widget itself.
  void Watch(QWidget& widget);

  // While not accepting (a run is going), file drags are refused.
  void SetAccepting(bool accepting) { accepting_ = accepting; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QStringList&)> open_;
  bool accepting_ = true;
};

}  // namespace dravik
