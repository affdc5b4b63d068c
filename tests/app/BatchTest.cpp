// Several shapefiles at once: chosen together, dropped together or typed
// each in quotes, converted one after the other by one press of 変換.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DravikU.h"
#include "app/ShapefileList.h"
#include "tests/app/DropFiles.h"
#include "tests/app/HeldConvert.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/WindowText.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// Only a text made up wholly of two or more quoted, non-empty paths gives a list. Between the
// paths may stand blanks, the ideographic space U+3000 or nothing. For anything else the list is
// empty, which means that the text is to be taken as one shapefile, even when a single path stands
// in quotes.
TEST(ShapefileListTest, QuotedPathsAreSeveralShapefilesAndAnythingElseIsOne) {
  const struct {
    QString text;
    QStringList several;
  } cases[] = {
      {QStringLiteral(R"("/d/a.shp" "/d/b 1.shp")"), {"/d/a.shp", "/d/b 1.shp"}},
      {QStringLiteral(" \"/d/a.shp\"\u3000\"/d/b.shp\"\"/e/c.shp\" "),
       {"/d/a.shp", "/d/b.shp", "/e/c.shp"}},
      {QStringLiteral(R"("/d/a.shp")"), {}},
      {QStringLiteral("/d/a.shp"), {}},
      {QStringLiteral(R"("/d/a.shp" /d/b.shp)"), {}},
      {QStringLiteral(R"("/d/a.shp" "/d/b.shp)"), {}},
      {QStringLiteral(R"("" "/d/b.shp")"), {}},
      {QString(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(SeveralShapefiles(c.text), c.several);
    // Writing the list out and reading it back must give the same paths, a blank inside a name
    // included. An empty list has nothing to bring back.
    if (!c.several.isEmpty()) {
      EXPECT_EQ(SeveralShapefiles(ShapefilesText(c.several)), c.several);
    }
  }
  // A single path is written without quotes even when it holds a blank, because one path alone is
  // never read as a list.
  EXPECT_EQ(ShapefilesText({"/d/a b.shp"}), QStringLiteral("/d/a b.shp"));
}

// An empty folder means beside the shapefile. Only an extension of the last path part is replaced:
// the dot in "old.maps" is left alone, "roads.tar.shp" loses just ".shp", and a folder given with
// a closing slash does not get a second one.
TEST(ShapefileListTest, DrawingGoesBesideTheShapefileOrIntoTheFolder) {
  const struct {
    QString shapefile, folder, drawing;
  } cases[] = {
      {"/d/roads.shp", "", "/d/roads.dxf"},
      {"/d/roads.SHP", "/out", "/out/roads.dxf"},
      {"/d/old.maps/roads", "/out/", "/out/roads.dxf"},
      {"/d/roads.tar.shp", "/out", "/out/roads.tar.dxf"},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawingOf(c.shapefile, c.folder), c.drawing);
}

// Collects the lines of a conversion run without a window, so that they can be compared with the
// window's log. The decimal separator has to be the one the window takes from the locale, or lines
// with fractions would differ.
class VectorLog : public ConversionLog {
 public:
  void AppendLine(const std::string& line) override { lines << Q(line); }
  std::string DecimalSeparator() const override { return ","; }  // the tests' locale
  QStringList lines;
};

// Drops `paths` onto the window as a file manager does; whether it was taken.
bool Drop(QWidget& target, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(Q(path));
  data.setUrls(urls);
  return test::Drop(target, data);
}

// Gives each test a folder of its own with three small shapefiles and an empty "out" folder. The
// two named "roads" lie in different folders, so their drawings meet when both go into one. The
// record counts 3, 2 and 1 and the distant x values keep the drawings distinguishable.
class BatchTest : public testing::Test {
 protected:
  BatchTest() {
    std::filesystem::create_directory(dir_ / "out");
    std::filesystem::create_directory(dir_ / "old");
    Lines(dir_ / "roads", 3, 0);
    Lines(dir_ / "rivers", 2, 100);
    Lines(dir_ / "old/roads", 1, 200);
  }

  // `records` lines with a NAME each, starting at x = `x`.
  static void Lines(const std::string& base, int records, double x) {
    test::ShapefileBuilder lines(base, SHPT_ARC);
    const int name = lines.AddField("NAME", FTString, 10);
    for (int r = 0; r < records; ++r) {
      // Each record is a line of two points in one part. For `records` 3 and x 0 the second runs
      // from (1, 0.5) to (1.25, 2) and is named "N1".
      lines.SetString(lines.AddShape({0}, {{x + r, 0.5}, {x + r + 0.25, 2}}), name,
                      "N" + std::to_string(r));
    }
  }

  // A test that needs to control the run hands in its own `convert`; the others use the real
  // conversion. The layer field is set to NAME, which the fixture's tables all have, so no
  // question about a lacking field comes up unless a test changes it.
  std::unique_ptr<TDravikF> Window(ConvertFunction convert = ConvertShapefile) {
    auto window = std::make_unique<TDravikF>(std::move(convert), Q(dir_ / "dravik.conf"));
    window->Edit4.setText(QStringLiteral("NAME"));
    return window;
  }

  // The log block and drawing of a run of `shapefile` alone.
  struct Direct {
    QStringList block;
    std::string dxf;
  };
  // The expected values come from the conversion itself, so the tests need not spell out its log
  // or drawing. The heading line is added here because it is not among the lines the conversion
  // logs. Every call writes the same alone.dxf, which is read back before the next one replaces
  // it.
  Direct ConvertAlone(const std::string& shapefile) {
    ConversionOptions options;
    options.shapefilePath = shapefile;
    options.dxfPath = dir_ / "alone.dxf";
    options.layerFieldText = "NAME";
    VectorLog log;
    ConvertShapefile(options, log);
    return {QStringList{QStringLiteral("シェープファイル：") + Q(shapefile)} + log.lines,
            test::ReadFile(dir_ / "alone.dxf")};
  }

  // Starts the conversion, lets `answer` deal with each message box and returns the texts of the
  // boxes, in order. An empty result means that nothing was asked or reported.
  static std::vector<QString> Convert(TDravikF& window,
                                      const std::function<void(QMessageBox&)>& answer) {
    return test::ConvertAnswering(window, answer);
  }

  static void Ok(QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }

  // The button is found by its role, so its caption does not matter. Without such a button the box
  // is rejected after the failure is noted, since a modal box left open would hold up the test.
  static void PressAccept(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
      if (box.buttonRole(button) == QMessageBox::AcceptRole) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no accepting button";
    box.reject();
  }

  test::TempDir dir_;
};

TEST_F(BatchTest, SeveralShapefilesDroppedConvertEach) {
  const std::string roads = dir_ / "roads.shp";
  const std::string rivers = dir_ / "rivers.shx";  // a part other than the .shp stands for it
  const Direct roadsAlone = ConvertAlone(roads);
  const Direct riversAlone = ConvertAlone(rivers);
  const struct {
    const char* where;
    std::string folder;
    std::string drawingFolder;
  } cases[] = {{"beside", "", dir_.Path()}, {"into a folder", dir_ / "out", dir_ / "out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::unique_ptr<TDravikF> window = Window();
    // Three paths make two shapefiles: roads.dbf and roads.shp are parts of one, which is listed
    // by its .shp in the place where its first part came. Of rivers only the .shx was dropped, so
    // that path is kept as it is.
    ASSERT_TRUE(Drop(*window, {dir_ / "roads.dbf", rivers, roads}));
    EXPECT_EQ(window->Edit1.text(), Q("\"" + roads + "\" \"" + rivers + "\""));
    // No single drawing can be proposed for several shapefiles. The field stays empty, which means
    // beside each one, and its label now asks for a folder.
    EXPECT_EQ(window->Edit2.text(), QString());
    EXPECT_EQ(window->Edit2.placeholderText(), QStringLiteral("各シェープファイルと同じフォルダ"));
    EXPECT_EQ(window->Label2.text(), QStringLiteral("ＤＸＦファイルの出力先フォルダ"));
    EXPECT_TRUE(window->Label5.text().startsWith(
        QStringLiteral("2 個のシェープファイル。先頭：タイプ：Arc")))
        << window->Label5.text().toStdString();
    // Too long for the line: cut with "…" within it, whole in the tip.
    EXPECT_LE(window->Label5.fontMetrics().horizontalAdvance(window->Label5.text()),
              window->Label5.width());
    EXPECT_TRUE(window->Label5.toolTip().endsWith(QStringLiteral("文字コード：Shift_JIS (932)")))
        << window->Label5.toolTip().toStdString();
    window->Edit2.setText(Q(c.folder));

    EXPECT_TRUE(Convert(*window, Ok).empty());
    // Each block as the shapefile's alone, with the drawing it went into.
    const auto into = [](const Direct& alone, const std::string& drawing) {
      QStringList block = alone.block;
      block.insert(1, Q("図面：" + drawing));
      return block;
    };
    // The start and end lines stand once around both blocks, not around each of them.
    EXPECT_EQ(LogLines(*window), QStringList{QStringLiteral("開始")} +
                                     into(roadsAlone, c.drawingFolder + "/roads.dxf") +
                                     into(riversAlone, c.drawingFolder + "/rivers.dxf") +
                                     QStringList{QStringLiteral("終了")});
    // Equal bytes show that nothing of one conversion carries over into the next, and that the
    // output folder does not affect the drawing.
    EXPECT_EQ(test::ReadFile(c.drawingFolder + "/roads.dxf"), roadsAlone.dxf);
    EXPECT_EQ(test::ReadFile(c.drawingFolder + "/rivers.dxf"), riversAlone.dxf);
    // The drawings are removed so that what follows starts without them.
    ASSERT_EQ(std::remove((c.drawingFolder + "/roads.dxf").c_str()), 0);
    ASSERT_EQ(std::remove((c.drawingFolder + "/rivers.dxf").c_str()), 0);
  }
  // One shapefile dropped is one shapefile again.
  const std::unique_ptr<TDravikF> window = Window();
  // Two parts of the same shapefile count as one, so the field shows the plain path without
  // quotes, and a drawing's file name is proposed again.
  ASSERT_TRUE(Drop(*window, {dir_ / "roads.dbf", roads}));
  EXPECT_EQ(window->Edit1.text(), Q(roads));
  EXPECT_EQ(window->Edit2.text(), Q(dir_ / "roads.dxf"));
  EXPECT_EQ(window->Label2.text(), QStringLiteral("ＤＸＦファイル名(DXF)"));
  EXPECT_EQ(window->Edit2.placeholderText(), QString());
}

// The missing shapefile stands between two good ones, so the test sees both that the earlier
// drawing is kept and that the later one is still made.
TEST_F(BatchTest, TypedShapefileThatFailsIsLoggedAndTheNextGoesOn) {
  const std::unique_ptr<TDravikF> window = Window();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->Edit1.setFocus();
  const std::string missing = dir_ / "missing.shp";
  // Typing passes through unfinished states, such as one quoted path alone, before the text
  // becomes a list. Whatever the window proposes on the way, no drawing's name may be left at the
  // end.
  QTest::keyClicks(&window->Edit1, Q("\"" + (dir_ / "roads.shp") + "\" \"" + missing + "\" \"" +
                                     (dir_ / "rivers.shp") + "\""));
  EXPECT_EQ(window->Edit2.text(), QString()) << "no single drawing proposed";
  const std::vector<QString> boxes = Convert(*window, Ok);

  const QString count = QStringLiteral("3 個のうち 1 個のシェープファイルを変換できませんでした");
  // The failure raises no box of its own while the batch runs; one box with the count comes for
  // the whole batch.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], count + QLatin1Char('.'));
  const QStringList log = LogLines(*window);
  const qsizetype failed = log.indexOf(QStringLiteral("シェープファイル：") + Q(missing));
  // The start line comes before every block, so the index must be above 0; -1 would mean that the
  // heading is not there at all.
  ASSERT_GT(failed, 0);
  // The operator / binds tighter than +, so the path is joined first and the text is put in front
  // of it.
  EXPECT_EQ(log[failed + 1], Q("図面：" + dir_ / "missing.dxf"));
  EXPECT_EQ(log[failed + 2], Q("エラー：シェープファイルを開けません: " + missing + "."));
  // The next heading follows the error directly: the failed block has no further lines.
  EXPECT_EQ(log[failed + 3], QStringLiteral("シェープファイル：") + Q(dir_ / "rivers.shp"));
  // The count stands just before the closing line, and that line comes once for the batch, not
  // once for each shapefile.
  EXPECT_EQ(log.mid(log.size() - 2), (QStringList{count, QStringLiteral("終了")}));
  EXPECT_EQ(log.count(QStringLiteral("終了")), 1);
  EXPECT_TRUE(test::FileExists(dir_ / "roads.dxf"));
  EXPECT_TRUE(test::FileExists(dir_ / "rivers.dxf"));
}

// The whole batch is checked before the first conversion, so even the shapefiles that clash with
// nothing get no drawing. The last case is refused for its missing folder instead of a clash.
TEST_F(BatchTest, TwoShapefilesOfOneDrawingAreRefusedBeforeAnythingIsCreated) {
  // In the first case rivers.shp lies between the two that clash, so comparing neighbours alone
  // would not find them. The box names both shapefiles and the drawing they share.
  const struct {
    const char* what;
    std::vector<std::string> shapefiles;
    std::string folder;
    std::string box;
  } cases[] = {
      {"one name into one folder",
       {dir_ / "roads.shp", dir_ / "rivers.shp", dir_ / "old/roads.shp"},
       dir_ / "out",
       "同じ DXF ファイルになります（" + dir_ / "roads.shp" + " と " + dir_ / "old/roads.shp" +
           "）: " + dir_ / "out/roads.dxf."},
      {"one shapefile twice",
       {dir_ / "roads.shp", dir_ / "roads.shp"},
       "",
       "同じ DXF ファイルになります（" + dir_ / "roads.shp" + " と " + dir_ / "roads.shp" +
           "）: " + dir_ / "roads.dxf."},
      {"no such folder",
       {dir_ / "roads.shp", dir_ / "rivers.shp"},
       dir_ / "nowhere",
       "DXF の出力先フォルダがありません: " + dir_ / "nowhere."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<TDravikF> window = Window();
    // The lambda is called on the spot and only turns the paths into a QStringList.
    window->ChooseShapefiles([&c] {
      QStringList paths;
      for (const std::string& path : c.shapefiles) paths << Q(path);
      return paths;
    }());
    window->Edit2.setText(Q(c.folder));
    const std::vector<QString> boxes = Convert(*window, Ok);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Q(c.box));
    // The start line alone shows that the run was refused before any shapefile's heading was
    // logged.
    EXPECT_EQ(window->Memo1.toPlainText(), QStringLiteral("開始"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out"));
    EXPECT_FALSE(test::FileExists(dir_ / "roads.dxf"));
  }
}

// The window's batch is checked as the command line's (FindBatchClash): a
// link in the drawings' folder to a file that another shapefile of the batch
// is read from, or to nothing where another drawing goes, is refused before
// anything is converted.
TEST_F(BatchTest, ALinkInTheFolderToAnInputOrAnotherDrawingIsRefused) {
  // In both cases out/roads.dxf is the link. The first leads to the table that rivers is read
  // from. The second has a relative target, which counts from the link's own folder and so means
  // out/rivers.dxf, the drawing of the other shapefile.
  const struct {
    const char* what;
    std::string linkTarget;
    std::string box;
  } cases[] = {
      {"to another shapefile's table", dir_ / "rivers.dbf",
       "出力先が " + dir_ / "rivers.dbf" + " と同じファイルです: " + dir_ / "out/roads.dxf."},
      {"to nothing where another drawing goes", "rivers.dxf",
       "同じ DXF ファイルになります（" + dir_ / "roads.shp" + " と " + dir_ / "rivers.shp" +
           "）: " + dir_ / "out/rivers.dxf."},
  };
  const std::string table = test::ReadFile(dir_ / "rivers.dbf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This removes the link of the case before and not its target. In the first pass there is
    // nothing to remove, which is no error; create_symlink would fail if the name were still
    // taken.
    std::filesystem::remove(dir_ / "out/roads.dxf");
    std::filesystem::create_symlink(c.linkTarget, dir_ / "out/roads.dxf");
    const std::unique_ptr<TDravikF> window = Window();
    window->ChooseShapefiles({Q(dir_ / "roads.shp"), Q(dir_ / "rivers.shp")});
    window->Edit2.setText(Q(dir_ / "out"));
    const std::vector<QString> boxes = Convert(*window, Ok);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Q(c.box));
    EXPECT_EQ(window->Memo1.toPlainText(), QStringLiteral("開始"));
    // The table must hold the same bytes as before, and the link must still be a link, neither
    // written through nor replaced by a drawing.
    EXPECT_EQ(test::ReadFile(dir_ / "rivers.dbf"), table);
    EXPECT_FALSE(test::FileExists(dir_ / "out/rivers.dxf"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "out/roads.dxf"));
  }
}

// The conversion is held while the test looks at the window and presses stop; three records could
// otherwise be done before the press. The older roads.dxf shows that a stopped run leaves the
// previous drawing as it was.
TEST_F(BatchTest, OneStopEndsTheBatchAndLeavesTheRestUnstarted) {
  test::HeldConvert held;
  const std::unique_ptr<TDravikF> window = Window(held.Function());
  test::WriteFile(dir_ / "roads.dxf", "the previous drawing\r\n");
  window->ChooseShapefiles({Q(dir_ / "roads.shp"), Q(dir_ / "rivers.shp")});
  window->Button3.click();
  ASSERT_TRUE(held.WaitUntilHeld());
  // The progress line may appear later than the moment the conversion is held, so it is waited for
  // separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Memo1.HasProgressLine(); }, 60000));
  // The line counts files as well as records: this is file 1 of 2, with none of the 3 records of
  // roads done.
  EXPECT_EQ(LogLines(*window).last(),
            QStringLiteral("変換中 ファイル 1 / 2 □□□□□□□□□□ 0% (0 / 3 レコード)"));
  // The button that started the run stops it while it is going on.
  QTest::mouseClick(&window->Button3, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Converting(); }, 60000));
  const QStringList log = LogLines(*window);
  // A stopped batch ends with this line in place of the usual closing one, and the second
  // shapefile does not even get a heading.
  EXPECT_EQ(log.last(), QStringLiteral("中止"));
  EXPECT_FALSE(log.contains(QStringLiteral("シェープファイル：") + Q(dir_ / "rivers.shp")));
  EXPECT_EQ(test::ReadFile(dir_ / "roads.dxf"), "the previous drawing\r\n");
  EXPECT_FALSE(test::FileExists(dir_ / "rivers.dxf"));
}

// Both shapefiles lack their index and the chosen layer field, which makes four findings. They
// must come as two boxes, one for each kind of question, each naming both shapefiles.
TEST_F(BatchTest, QuestionsBeforeTheRunAreAskedOnceForAllTheShapefiles) {
  ASSERT_EQ(std::remove((dir_ / "roads.shx").c_str()), 0);
  ASSERT_EQ(std::remove((dir_ / "rivers.shx").c_str()), 0);
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefiles({Q(dir_ / "roads.shp"), Q(dir_ / "rivers.shp")});
  window->Edit4.setText(QStringLiteral("書籍"));
  const std::vector<QString> asked = Convert(*window, PressAccept);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].startsWith(Q("インデックスファイル (.shx) が見つかりません: " +
                                    dir_ / "roads.shx\n" + dir_ / "rivers.shx\n")))
      << asked[0].toStdString();
  const QString lacks = QStringLiteral(
      "：画層用フィールド「書籍」がテーブルにありません。\nテーブルのフィールド：NAME");
  // The paragraphs for the two shapefiles are parted by an empty line, in the order in which they
  // were chosen.
  EXPECT_EQ(asked[1], Q(dir_ / "roads.shp") + lacks + QStringLiteral("\n\n") +
                          Q(dir_ / "rivers.shp") + lacks);
  const QStringList log = LogLines(*window);
  const QString note =
      QStringLiteral("画層用フィールド「書籍」がありません。画層はレコードごとの番号になります");
  // Though asked about once, the lacking field is noted in the block of each shapefile.
  EXPECT_EQ(log.count(note), 2);
  // The offset 2 skips the heading and the drawing's line, so the note is the first line after
  // them.
  EXPECT_EQ(log[log.indexOf(QStringLiteral("シェープファイル：") + Q(dir_ / "rivers.shp")) + 2],
            note);
  EXPECT_EQ(log.last(), QStringLiteral("終了"));
  EXPECT_TRUE(test::FileExists(dir_ / "roads.dxf"));
  EXPECT_TRUE(test::FileExists(dir_ / "rivers.dxf"));
  EXPECT_FALSE(test::FileExists(dir_ / "roads.shx")) << "nothing is written beside the data";
}

// A click on the first of `names` in the dialog's list and a Ctrl-click on
// each of the others, once the list shows them.
void ClickInList(QFileDialog& dialog, const QStringList& names) {
  // Qt's own file dialog gives its list this object name; a dialog of the desktop would have no
  // such child. A failed assertion here leaves only this function, not the calling test.
  auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(list, nullptr);
  // Looks through the rows of the folder shown for one exact name and gives an invalid index while
  // there is none.
  const auto row = [list](const QString& name) {
    const QModelIndexList found = list->model()->match(
        list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.front();
  };
  for (const QString& name : names) {
    // The file system model fills in the background, so a file that exists may not have its row
    // yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(name).isValid(); }, 10000)) << name.toStdString();
    // The plain first click replaces whatever was selected, and the Ctrl-clicks add to it.
    // visualRect is in the viewport's coordinates, so the click goes to the viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton,
                      name == names.front() ? Qt::NoModifier : Qt::ControlModifier,
                      list->visualRect(row(name)).center());
  }
}

TEST_F(BatchTest, FirstBrowseChoosesSeveralAndTheSecondThenTheirFolder) {
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefile(Q(dir_ / "roads.shp"));  // the open dialog starts in dir_
  const QString both = Q("\"" + dir_ / "roads.shp" + "\" \"" + dir_ / "rivers.shp" + "\"");
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed in quotes" : "clicked in the list");
    std::vector<QString> folders;
    // The driver must exist before a button is clicked, because click() does not return while the
    // modal dialog is open. It serves both dialogs and tells the folder one by its file mode.
    const test::ModalDriver driver([&](QWidget& dialog) {
      auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_NE(fileDialog, nullptr);
      folders.push_back(fileDialog->directory().absolutePath());
      if (fileDialog->fileMode() == QFileDialog::Directory) {
        test::TypeFileName(*fileDialog, QStringLiteral("out"));
      } else if (typed) {
        test::TypeFileName(*fileDialog, QStringLiteral(R"("roads.shp" "rivers.shp")"));
      } else {
        ClickInList(*fileDialog, {QStringLiteral("roads.shp"), QStringLiteral("rivers.shp")});
      }
      test::PressAccept(*fileDialog);
      // A dialog that did not take the input is closed by hand, so that the click can return and
      // the test can go on to its checks.
      if (fileDialog->isVisible()) {
        ADD_FAILURE() << "the file dialog stayed open";
        fileDialog->reject();
      }
    });
    // Cleared so that the second pass cannot pass on the paths the first one left.
    window->Edit1.clear();
    window->Button1.click();
    EXPECT_EQ(window->Edit1.text(), both);
    // In the second pass the folder chosen in the first must be gone again.
    EXPECT_EQ(window->Edit2.text(), QString());
    window->Button2.click();
    EXPECT_EQ(window->Edit2.text(), Q(dir_ / "out"));
    // One entry for each dialog, in the order opened: the one for the shapefiles, then the one for
    // the folder.
    EXPECT_EQ(folders, (std::vector<QString>{Q(dir_.Path()), Q(dir_.Path())}))
        << "the folder dialog opens where the shapefiles are";
  }
}

}  // namespace
}  // namespace dravik
