// Browsing for the shapefile and the DXF file through the real dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <functional>
#include <set>
#include <vector>

#include "app/DravikU.h"
#include "tests/app/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::ChooseFileType;
using test::ModalDriver;
using test::PressAccept;
using test::TypeFileName;

// A driver for file dialogs only; anything else that shows is a failure.
ModalDriver OnFileDialogs(std::function<void(QFileDialog&)> act) {
  // `act` is copied into the lambda because the returned driver outlives this call. What `act`
  // itself captures by reference must live as long as the driver.
  return ModalDriver([act](QWidget& dialog) {
    auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
    if (fileDialog == nullptr) {
      // This records a failure without leaving the lambda, so the stray dialog is still rejected
      // below and the click that opened it can return.
      ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
      if (auto* other = qobject_cast<QDialog*>(&dialog)) other->reject();
      return;
    }
    act(*fileDialog);
    // An `act` that leaves the dialog open would keep the test stuck in its modal loop. Rejecting
    // it here turns that into an ordinary failure, also when an ASSERT has made `act` return
    // early.
    if (fileDialog->isVisible()) {
      ADD_FAILURE() << "the file dialog stayed open";
      fileDialog->reject();
    }
  });
}

// A driver that types `path` into the next file dialog and accepts it.
ModalDriver Choosing(const QString& path) {
  return OnFileDialogs([path](QFileDialog& dialog) {
    TypeFileName(dialog, path);
    PressAccept(dialog);
  });
}

// fromStdString reads the bytes as UTF-8, which the rows with Japanese file names need.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Each test gets its own folder and window. `dir_` is declared first and so destroyed last, which
// keeps the folder there while the window is being destroyed.
class BrowseTest : public testing::Test {
 protected:
  test::TempDir dir_;
  TDravikF DravikF;
};

TEST_F(BrowseTest, ChosenShapefileProposesTheDxfPath) {
  ::mkdir((dir_ / "old.maps").c_str(), 0700);
  // Only the last extension of the file name gives way: "roads.tar.shp" becomes "roads.tar.dxf".
  // The dot in the folder "old.maps" is no extension, so there ".dxf" is added. None of the chosen
  // files exists, so the dialog has to accept a name without a file.
  const struct {
    std::string chosen;
    std::string proposed;
  } cases[] = {
      {"roads.shp", "roads.dxf"},
      {"old.maps/roads", "old.maps/roads.dxf"},
      {"roads.tar.shp", "roads.tar.dxf"},
      {"roads.SHP", "roads.dxf"},
      {"a.表", "a.dxf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // A drawing path is already in the box, so every row shows that choosing a shapefile replaces
    // it.
    DravikF.Edit2.setText(Q(dir_ / "chosen-earlier.dxf"));
    // The driver has to exist before the click, since the click returns only after the dialog is
    // closed. It goes away at the end of each round, which keeps one driver at a time.
    const ModalDriver driver = Choosing(Q(dir_ / c.chosen));
    DravikF.Button1.click();
    EXPECT_EQ(driver.Count(), 1);
    EXPECT_EQ(DravikF.Edit1.text(), Q(dir_ / c.chosen));
    EXPECT_EQ(DravikF.Edit2.text(), Q(dir_ / c.proposed));
  }
}

TEST_F(BrowseTest, SaveDialogTakesTheNameAsTypedAndAsksNothing) {
  test::WriteFile(dir_ / "exists.dxf", "old");
  // "drawing" has to come back without an added extension, and "exists.dxf" without a question
  // about overwriting, although that file was written above.
  for (const std::string name : {"drawing", "exists.dxf"}) {
    const ModalDriver driver = Choosing(Q(dir_ / name));
    DravikF.Button2.click();
    EXPECT_EQ(driver.Count(), 1) << name;  // a second dialog would be a question
    EXPECT_EQ(DravikF.Edit2.text(), Q(dir_ / name));
  }
  // Choosing the drawing works in one direction: it fills in no shapefile.
  EXPECT_EQ(DravikF.Edit1.text(), QString());
}

TEST_F(BrowseTest, SaveDialogOpensAtTheProposedDxfPath) {
  ::mkdir((dir_ / "maps").c_str(), 0700);
  ::mkdir((dir_ / "out").c_str(), 0700);
  {
    // The save dialog is first used in another folder, "out". If it reopened at its own last
    // choice, the checks on "maps" below would fail.
    const ModalDriver driver = Choosing(Q(dir_ / "out/chosen-earlier.dxf"));
    DravikF.Button2.click();
  }
  {
    // Choosing the shapefile afterwards proposes maps/roads.dxf, which now has to win over
    // out/chosen-earlier.dxf.
    const ModalDriver driver = Choosing(Q(dir_ / "maps/roads.shp"));
    DravikF.Button1.click();
  }
  QString folder, name;
  const ModalDriver driver = OnFileDialogs([&](QFileDialog& dialog) {
    folder = dialog.directory().absolutePath();
    name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    // Nothing is typed here: accepting the dialog as it opened must give back the proposed path
    // whole.
    PressAccept(dialog);
  });
  DravikF.Button2.click();
  EXPECT_EQ(folder, Q(dir_ / "maps"));
  EXPECT_EQ(name, QStringLiteral("roads.dxf"));
  EXPECT_EQ(DravikF.Edit2.text(), Q(dir_ / "maps/roads.dxf"));
}

TEST_F(BrowseTest, CancelChangesNothing) {
  DravikF.Edit1.setText(QStringLiteral("kept1"));
  DravikF.Edit2.setText(QStringLiteral("kept2"));
  // Button1 comes twice so that the shapefile dialog is also tried after the save dialog has been
  // cancelled.
  for (QPushButton* button : {&DravikF.Button1, &DravikF.Button2, &DravikF.Button1}) {
    QStringList folders;
    const ModalDriver driver = OnFileDialogs([&](QFileDialog& dialog) {
      folders << dialog.directory().absolutePath();
      dialog.setDirectory(Q(dir_.Path()));  // wander off, then cancel
      dialog.reject();
    });
    button->click();
    // The second click shows where the dialog starts after a cancelled use; `folders` then holds
    // one entry for each opening.
    button->click();
    EXPECT_EQ(driver.Count(), 2);
    // This has to be an ASSERT because the next lines index both entries.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[1], folders[0]) << "a cancelled use moved the starting folder";
    // Were the starting folder the one the test wanders to, the comparison above would pass
    // without proving anything.
    EXPECT_NE(folders[0], Q(dir_.Path()));
    EXPECT_EQ(DravikF.Edit1.text(), QStringLiteral("kept1"));
    EXPECT_EQ(DravikF.Edit2.text(), QStringLiteral("kept2"));
  }
}

TEST_F(BrowseTest, DialogReopensWithItsLastChoiceWhateverCameSince) {
  ::mkdir((dir_ / "maps").c_str(), 0700);
  test::WriteFile(dir_ / "maps/roads.shp", "");
  {
    // The second file type is picked before the name is typed, so folder, name and type all differ
    // from what a fresh dialog would show.
    const ModalDriver driver = OnFileDialogs([this](QFileDialog& fileDialog) {
      ChooseFileType(fileDialog, 1);
      TypeFileName(fileDialog, Q(dir_ / "maps/roads.shp"));
      PressAccept(fileDialog);
    });
    DravikF.Button1.click();
  }
  // The box now names another file, so a dialog that took its start from the box would show
  // other.shp instead of roads.shp.
  DravikF.Edit1.setText(Q(dir_ / "other.shp"));
  // Opening 2 shows that the accepted choice is kept; opening 3 shows that the cancelled opening 2
  // did not replace it.
  for (int opening = 2; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    QString folder, name, fileType;
    const ModalDriver driver = OnFileDialogs([&](QFileDialog& fileDialog) {
      folder = fileDialog.directory().absolutePath();
      name = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      fileType = fileDialog.selectedNameFilter();
      // Wander off, then cancel: the next opening must not start here.
      fileDialog.setDirectory(Q(dir_.Path()));
      // Type 0 differs from the accepted type 1, so a cancelled type that stuck would show at the
      // next opening.
      ChooseFileType(fileDialog, 0);
      fileDialog.reject();
    });
    DravikF.Button1.click();
    EXPECT_EQ(folder, Q(dir_ / "maps"));
    EXPECT_EQ(name, QStringLiteral("roads.shp"));
    EXPECT_EQ(fileType, QStringLiteral("Alls files (*.*)"));
  }
}

// Names listed in the dialog's folder view once the listing is complete.
std::set<QString> Listed(QFileDialog& dialog, std::size_t expectedCount) {
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  std::set<QString> names;
  (void)QTest::qWaitFor([&] {
    // The folder is listed in the background, so each poll starts afresh instead of adding to a
    // partial listing.
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
      names.insert(view->model()->index(row, 0, root).data().toString());
    }
    // The count only ends the wait. If it is not reached in time, the names found so far are
    // returned and the caller's comparison shows the difference.
    return names.size() == expectedCount;
  });
  return names;
}

TEST_F(BrowseTest, FileTypesShowAsWrittenAndMatchAnyLetterCase) {
  for (const char* name : {"roads.shp", "RIVERS.SHP", "Lakes.Shp", "plan.dxf", "PLAN2.DXF",
                           "notes.txt", "noextension"}) {
    test::WriteFile(dir_ / name, "");
  }
  const struct {
    QPushButton* button;
    QStringList fileTypes;
    std::set<QString> firstType;
  } cases[] = {
      {&DravikF.Button1,
       {QStringLiteral("Shape files (*.shp;*.zip)"), QStringLiteral("Alls files (*.*)")},
       {QStringLiteral("roads.shp"), QStringLiteral("RIVERS.SHP"), QStringLiteral("Lakes.Shp")}},
      {&DravikF.Button2,
       {QStringLiteral("DXF files (*.dxf)"), QStringLiteral("Alls files (*.*)")},
       {QStringLiteral("plan.dxf"), QStringLiteral("PLAN2.DXF")}},
  };
  // "*.*" has to list "noextension" as well, although that name has no dot: all seven files are
  // expected.
  const std::set<QString> everyFile = {QStringLiteral("roads.shp"),  QStringLiteral("RIVERS.SHP"),
                                       QStringLiteral("Lakes.Shp"),  QStringLiteral("plan.dxf"),
                                       QStringLiteral("PLAN2.DXF"),  QStringLiteral("notes.txt"),
                                       QStringLiteral("noextension")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileTypes.first().toStdString());
    QStringList fileTypes;
    std::set<QString> firstType, secondType;
    const ModalDriver driver = OnFileDialogs([&](QFileDialog& fileDialog) {
      auto* types = fileDialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; i < types->count(); ++i) fileTypes << types->itemText(i);
      fileDialog.setDirectory(Q(dir_.Path()));
      // No type has been chosen yet, so this listing is filtered by the type the dialog opens
      // with, which must be the first one.
      firstType = Listed(fileDialog, c.firstType.size());
      ChooseFileType(fileDialog, 1);
      secondType = Listed(fileDialog, everyFile.size());
      fileDialog.reject();
    });
    c.button->click();
    EXPECT_EQ(fileTypes, c.fileTypes);
    EXPECT_EQ(firstType, c.firstType);
    EXPECT_EQ(secondType, everyFile);
  }
}

TEST_F(BrowseTest, EnterInTheCompletionListLeavesNoListOverTheWindow) {
  test::WriteFile(dir_ / "roads.shp", "");
  const ModalDriver driver = OnFileDialogs([this](QFileDialog& dialog) {
    dialog.setDirectory(Q(dir_.Path()));
    // A failed ASSERT leaves just this lambda; OnFileDialogs then rejects the dialog that is still
    // open.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The completion list can offer roads.shp only once the folder is listed, so typing waits for
    // that one name.
    Listed(dialog, 1);
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("road"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    // Return in the list may accept the dialog or merely complete the name. In the second case
    // another Return in the name box accepts it.
    if (dialog.isVisible()) QTest::keyClick(box, Qt::Key_Return);
  });
  DravikF.Button1.click();
  EXPECT_EQ(DravikF.Edit1.text(), Q(dir_ / "roads.shp"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
}  // namespace dravik
