// A file dialog that the window owns and shows again and again. It keeps the
// file and the file type entry of its last use in which a file was chosen (or
// the file it was given) and opens with them the next time; a cancelled use
// keeps them as they were. A folder dialog opens in the folder it keeps.
//
// Its filter is a list of entries "description|patterns|description|patterns",
// patterns separated by ";". The list of file types shows the descriptions as
// written; a pattern matches names whatever their letter case, and "*.*"
// matches every name, also one without an extension.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace dravik {

class FileDialog : public QFileDialog {
 public:
  // An open dialog (which accepts a name that does not exist), a save
  // dialog (which adds no extension and asks nothing about an existing file),
  // or with `fileMode` Directory a dialog that chooses a folder.
  FileDialog(QWidget* owner, AcceptMode mode, FileMode fileMode = AnyFile);

  // Lets the user choose several files at once: together in the list, or
  // typed into the name box each in quotes ("a.shp" "b.shp").
  void AllowSeveral();

  void SetFilter(const QString& filter);

  // Shows the dialog modally; true when the user chose a file.
  bool Execute();

  // The full path of the last file chosen (the first, of several).
  const QString& FileName() const { return fileName_; }
  // The full paths of the files last chosen, in the order the dialog gives.
  const QStringList& FileNames() const { return fileNames_; }

  // Opens the next time at `path` (its folder, with its name in the box), as
  // if the user had chosen it.
  void SetFileName(const QString& path) { fileName_ = path; }

 private:
  QStringList descriptions_;
  QStringList qtFilters_;
  qsizetype filterIndex_ = 0;
  QString fileName_;
  QStringList fileNames_;
  QString firstFolder_;
};

// Qt's form of one filter entry: "description (patterns)". Shown with
// HideNameFilterDetails, Qt lists only the description.
QString QtNameFilter(const QString& description, const QString& patterns);

}  // namespace dravik
