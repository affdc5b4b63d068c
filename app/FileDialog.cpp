#include "app/FileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <algorithm>

namespace dravik {

QString QtNameFilter(const QString& description, const QString& patterns) {
  QStringList qtPatterns;
  for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    qtPatterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
  }
  return description + QStringLiteral(" (") + qtPatterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FileDialog::FileDialog(QWidget* owner, AcceptMode mode, FileMode fileMode) : QFileDialog(owner) {
  // Qt's own dialog on every platform, so that patterns match without regard
  // to case and the list of file types shows descriptions apart from patterns.
  setOption(DontUseNativeDialog);
  setOption(HideNameFilterDetails);
  setOption(DontConfirmOverwrite);
  setAcceptMode(mode);
  setFileMode(fileMode);
  setOption(ShowDirsOnly, fileMode == Directory);
  setFilter(filter() & ~QDir::CaseSensitive);
  firstFolder_ = directory().absolutePath();
}

// Only Qt's ExistingFiles mode selects several, and it refuses a name that
// does not exist; so the mode stays and the views take several rows.
void FileDialog::AllowSeveral() {
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
    if (view->objectName() == QLatin1String("listView") ||
        view->objectName() == QLatin1String("treeView")) {
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
  }
}

void FileDialog::SetFilter(const QString& filter) {
  descriptions_.clear();
  qtFilters_.clear();
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    descriptions_ << parts[i];
    qtFilters_ << QtNameFilter(parts[i], parts[i + 1]);
  }
}

bool FileDialog::Execute() {
  setNameFilters(qtFilters_);
  if (filterIndex_ >= qtFilters_.size()) filterIndex_ = 0;
  if (!qtFilters_.isEmpty()) selectNameFilter(qtFilters_[filterIndex_]);
  if (fileMode() == Directory) {
    setDirectory(fileName_.isEmpty() ? firstFolder_ : fileName_);
  } else if (fileName_.isEmpty()) {
    setDirectory(firstFolder_);
    selectFile(QString());
  } else {
    selectFile(fileName_);  // opens its folder, with its name in the box
  }
  const int result = exec();
  // Enter in the name box while its completion list shows accepts the dialog
  // but leaves the list open over the window, where it eats the next click.
  // Only this modal dialog's popups can be open at this point.
  while (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  if (result != Accepted) return false;
  const QStringList chosen = selectedFiles();
  if (chosen.isEmpty()) return false;
  fileNames_ = chosen;
  fileName_ = chosen.first();
  // With the details hidden Qt reports the entry by its description.
  filterIndex_ = std::max<qsizetype>(0, descriptions_.indexOf(selectedNameFilter()));
  return true;
}

}  // namespace dravik
