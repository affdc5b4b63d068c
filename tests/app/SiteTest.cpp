// A drawing of several sources from the window: the one-drawing choice, each
// file's settings in the list, the area the drawing is cut to and the
// project file that keeps them.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DravikU.h"
#include "app/SiteU.h"
#include "tests/app/DropFiles.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RecordingConvert.h"
#include "tests/app/WindowText.h"
#include "tests/support/Cs2cs.h"
#include "tests/support/GeoFixtures.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// What a run was given of one source, in a form the test can compare.
std::string Described(const SiteSource& source) {
  // Empty settings stay visible as "layer= layerField=NAME labelField=", so a value missing or put
  // in the wrong place shows up in the comparison.
  return source.path + " layer=" + source.layer + " layerField=" + source.settings.layerField +
         " labelField=" + source.settings.labelField;
}

// Keeps the order of the sources, so comparing two lists also compares the order in which the
// files go into the drawing.
std::vector<std::string> Described(const std::vector<SiteSource>& sources) {
  std::vector<std::string> lines;
  for (const SiteSource& source : sources) lines.push_back(Described(source));
  return lines;
}

// std::to_string writes six decimals, so 0.5 becomes "0.500000" and smaller differences do not
// count. A missing box gives "none", which no real box can produce.
std::string Described(const std::optional<Box>& box) {
  if (!box) return "none";
  return std::to_string(box->minX) + "," + std::to_string(box->minY) + "," +
         std::to_string(box->maxX) + "," + std::to_string(box->maxY);
}

// Tests the window with a conversion that only records the options it is given, so the checks are
// on what a run would be asked to do. UseList works through the modal list, ChooseArea is its
// short form for areas without text, and Convert starts the run and returns its options.
class SiteTest : public testing::Test {
 protected:
  // The two files differ in their second field and lie 100 apart in x, so a test can tell by a
  // field name or by a box which of them was used.
  SiteTest() {
    Lines(dir_ / "roads", "KIND", 0);
    Lines(dir_ / "rivers", "CODE", 100);
  }

  // Three lines from x = `x` on, with a NAME and a field of their own.
  static void Lines(const std::string& base, const std::string& ownField, double x) {
    // The last line starts at x + 2 and ends at x + 2.25, so for x = 0 the file's box is 0, 0.5 to
    // 2.25, 2. The area test counts on these numbers.
    test::ShapefileBuilder lines(base, SHPT_ARC);
    const int name = lines.AddField("NAME", FTString, 10);
    // The field gets no values, because the tests only need its name in the lists and in the
    // recorded options.
    lines.AddField(ownField, FTString, 10);
    for (int r = 0; r < 3; ++r) {
      lines.SetString(lines.AddShape({0}, {{x + r, 0.5}, {x + r + 0.25, 2}}), name,
                      "N" + std::to_string(r));
    }
  }

  // Tests with several windows pass different settings names, so that nothing travels between them
  // through a shared file. NAME in Edit4 is the layer field that sources without one of their own
  // fall back on.
  std::unique_ptr<TDravikF> Window(const std::string& settings = "dravik.conf") {
    auto window = std::make_unique<TDravikF>(convert_.Function(), Q(dir_ / settings));
    window->Edit4.setText(QStringLiteral("NAME"));
    return window;
  }

  // Opens the list with 一覧と範囲 and hands it to `use`, which closes it;
  // each message box it raises is kept and closed with OK, and any file
  // dialog that follows is given `fileName`.
  std::vector<QString> UseList(TDravikF& window, const std::function<void(TSiteF&)>& use,
                               const QString& fileName = QString()) {
    std::vector<QString> boxes;
    // One driver answers the list and whatever dialogs come up from it, so a message box raised by
    // a press inside `use` is closed while `use` is still running.
    const test::ModalDriver driver([&](QWidget& dialog) {
      if (auto* site = dynamic_cast<TSiteF*>(&dialog)) {
        use(*site);
        // The click that opens the list returns only once it is closed. A list still open after
        // `use`, as after a refused entry, is therefore dismissed here or the test would hang.
        if (site->isVisible()) site->reject();
      } else if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        boxes.push_back(box->text());
        box->button(QMessageBox::Ok)->click();
      } else if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        test::TypeFileName(*files, fileName);
        test::PressAccept(*files);
      } else {
        // An unknown dialog fails the test but is closed all the same, since a modal one left open
        // would block it for good.
        ADD_FAILURE() << "an unexpected dialog";
        dialog.close();
      }
    });
    window.Button7.click();
    QTest::qWait(20);  // a file dialog after the list
    return boxes;
  }

  static void Press(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

  // Chooses entry `entry` of the list's areas, one that needs no text.
  void ChooseArea(TDravikF& window, int entry) {
    UseList(window, [entry](TSiteF& list) {
      list.AreaBox.setCurrentIndex(entry);
      Press(*list.Buttons.button(QDialogButtonBox::Ok));
    });
  }

  // Presses 変換; the options of the last of `runs` runs.
  ConversionOptions Convert(TDravikF& window, std::size_t runs = 1) {
    // Earlier runs are forgotten first, so the count below covers this press alone. What a test
    // needs of an earlier run it must have copied by then.
    convert_.runs.clear();
    // Any dialog here is a failure, and its text is reported when it is a message box. Runs
    // expected to be refused go through ConvertAnswering instead.
    const test::ModalDriver unasked([](QWidget& dialog) {
      ADD_FAILURE() << "a dialog before the run: "
                    << (qobject_cast<QMessageBox*>(&dialog) != nullptr
                            ? qobject_cast<QMessageBox*>(&dialog)->text().toStdString()
                            : std::string());
      dialog.close();
    });
    window.Button3.click();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.Converting(); }, 10000));
    // One drawing of all sources is one run, while separate drawings take one run per file. The
    // check does not abort, because gtest's fatal assertions cannot be used in a function that
    // returns a value.
    EXPECT_EQ(convert_.runs.size(), runs);
    return convert_.seen;
  }

  test::TempDir dir_;
  // Its function is handed to each window that Window makes, so two windows in one test record
  // into the same list.
  test::RecordingConvert convert_;
};

TEST_F(SiteTest, OneDrawingIsOneRunOfEverySourceInOrderWithEachOnesFields) {
  const std::unique_ptr<TDravikF> window = Window();
  // Rivers is put first against the alphabet, so the sources below show the order of choice. The
  // first file also gives the drawing its name, rivers_site.dxf.
  window->ChooseShapefiles({Q(dir_ / "rivers.shp"), Q(dir_ / "roads.shp")});
  EXPECT_EQ(window->Label2.text(), QStringLiteral("ＤＸＦファイルの出力先フォルダ"));
  Press(window->CheckBox1);
  EXPECT_EQ(window->Edit2.text(), Q(dir_ / "rivers_site.dxf"));
  EXPECT_EQ(window->Label2.text(), QStringLiteral("ＤＸＦファイル名(DXF)"));
  EXPECT_EQ(window->Edit2.placeholderText(), QString());

  UseList(*window, [](TSiteF& list) {
    // A failed assertion leaves only this lambda. UseList then closes the list, so the test goes
    // on and does not hang.
    ASSERT_EQ(list.SourceTable.rowCount(), 2);
    // Each row lists its own table's fields.
    EXPECT_GE(list.LayerFieldBox(0).findData(QStringLiteral("CODE")), 0);
    // findData gives -1 for an entry that is not there. KIND belongs to roads alone and must not
    // be offered in the row for rivers.
    EXPECT_LT(list.LayerFieldBox(0).findData(QStringLiteral("KIND")), 0);
    EXPECT_GE(list.LabelFieldBox(1).findData(QStringLiteral("KIND")), 0);
    list.LayerEdit(1).setText(QStringLiteral("道路"));
    list.LayerFieldBox(1).setCurrentIndex(list.LayerFieldBox(1).findData(QStringLiteral("KIND")));
    // Setting the index from code does not send activated, so the test sends it as a user's choice
    // would.
    emit list.LayerFieldBox(1).activated(list.LayerFieldBox(1).currentIndex());
    list.LabelFieldBox(1).setText(QStringLiteral("NAME"));
    Press(*list.Buttons.button(QDialogButtonBox::Ok));
  });
  const ConversionOptions run = Convert(*window);
  // A row left empty takes the window's layer field.
  EXPECT_EQ(Described(run.sources),
            (std::vector<std::string>{
                dir_ / "rivers.shp" + " layer= layerField=NAME labelField=",
                dir_ / "roads.shp" + " layer=道路 layerField=KIND labelField=NAME"}));
  EXPECT_EQ(run.dxfPath, dir_ / "rivers_site.dxf");
  EXPECT_EQ(LogLines(*window),
            (QStringList{QStringLiteral("開始"), Q("シェープファイル：" + dir_ / "rivers.shp"),
                         Q("シェープファイル：" + dir_ / "roads.shp"),
                         Q("図面：" + dir_ / "rivers_site.dxf"), QStringLiteral("終了")}));

  // Each drawing again, the list's settings kept for the next one.
  Press(window->CheckBox1);
  EXPECT_EQ(window->Edit2.text(), QString());
  EXPECT_EQ(window->Label2.text(), QStringLiteral("ＤＸＦファイルの出力先フォルダ"));
  // With separate drawings each file is a run of its own and the source list stays empty.
  EXPECT_TRUE(Convert(*window, 2).sources.empty());
  Press(window->CheckBox1);
  // Equal to the first run's sources, which shows that 道路, KIND and NAME outlived the switch to
  // separate drawings and back.
  EXPECT_EQ(Described(Convert(*window).sources), Described(run.sources));
}

// The run reads a ZIP's shapefiles itself, as it does the command line's.
TEST_F(SiteTest, AZipIsChosenAndDroppedLikeAShapefile) {
  // An empty file will do, as the window names it only as a ZIP file and the recording conversion
  // does not read it.
  test::WriteFile(dir_ / "blocks.zip", "");
  const std::unique_ptr<TDravikF> window = Window();
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile(Q(dir_ / "blocks.zip")), QUrl::fromLocalFile(Q(dir_ / "roads.shp"))});
  ASSERT_TRUE(test::Drop(*window, data));
  // Each path stands in quotes with a space between them, the form in which the box holds several
  // files.
  EXPECT_EQ(window->Edit1.text(),
            Q("\"" + dir_ / "blocks.zip" + "\" \"" + dir_ / "roads.shp" + "\""));
  EXPECT_TRUE(window->Label5.text().startsWith(
      QStringLiteral("2 個のシェープファイル。先頭：ZIP ファイル")))
      << window->Label5.text().toStdString();
  Convert(*window, 2);
  EXPECT_EQ(convert_.runs.front().shapefilePath, dir_ / "blocks.zip");
  // No output folder was given, so the drawing goes beside its source, with .zip replaced by .dxf.
  EXPECT_EQ(convert_.runs.front().dxfPath, dir_ / "blocks.dxf");
  Press(window->CheckBox1);
  EXPECT_EQ(Described(Convert(*window).sources),
            (std::vector<std::string>{dir_ / "blocks.zip" + " layer= layerField=NAME labelField=",
                                      dir_ / "roads.shp" + " layer= layerField=NAME labelField="}));
}

TEST_F(SiteTest, EachAreaReachesTheRunAndABoxTypedWrongIsRefusedInTheList) {
  // Entry 0 is no area, 1 a typed box and 2 a polygon shapefile; the sources follow in their
  // order, so 4 is the second file, roads. Typed and source boxes reach the run as `clip`, a
  // shapefile only as the path in `clipTo`.
  const struct {
    const char* what;
    int entry;  // in the list of areas
    QString text;
    std::optional<Box> clip;
    std::string clipTo;
    // Null and not merely empty is what marks a case without refusal, since the checks below ask
    // isNull.
    QString refusal;  // the end of the error box's text; null when none
    QString logged;   // the area as the log names it; null when none
  } cases[] = {
      {"none", 0, {}, std::nullopt, "", {}, {}},
      {"typed",
       1,
       QStringLiteral(" -10.5, 20 ,1e3,40"),
       Box{-10.5, 20, 1000, 40},
       "",
       {},
       QStringLiteral("-10.5,20,1000,40")},
      {"a shapefile",
       2,
       Q(dir_ / "area.shp"),
       std::nullopt,
       dir_ / "area.shp",
       {},
       Q(dir_ / "area.shp")},
      {"the second source's box",
       4,
       {},
       Box{0, 0.5, 2.25, 2},
       "",
       {},
       QStringLiteral("0,0.5,2.25,2")},
      {"three numbers", 1, QStringLiteral("1,2,3"), std::nullopt, "", QStringLiteral("1,2,3."), {}},
      {"min above max",
       1,
       QStringLiteral("3,0,1,1"),
       std::nullopt,
       "",
       QStringLiteral("3,0,1,1."),
       {}},
      {"no number", 1, QStringLiteral("a,0,1,1"), std::nullopt, "", QStringLiteral("a,0,1,1."), {}},
      {"too large",
       1,
       QStringLiteral("0,0,1e999,1"),
       std::nullopt,
       "",
       QStringLiteral("0,0,1e999,1."),
       {}},
      {"no shapefile",
       2,
       QString(),
       std::nullopt,
       "",
       QStringLiteral("範囲のポリゴンのシェープファイルを選んでください."),
       {}},
  };
  // In the typed case the blanks are ignored and 1e3 is read as 1000, which is also how the log
  // writes it. 1e999 is beyond the range of a double and has to be refused like text that is no
  // number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<TDravikF> window = Window();
    window->ChooseShapefiles({Q(dir_ / "rivers.shp"), Q(dir_ / "roads.shp")});
    const std::vector<QString> boxes = UseList(*window, [&](TSiteF& list) {
      list.AreaBox.setCurrentIndex(c.entry);
      // Each text box can be used only for the entry it belongs to; for a source's box both are
      // disabled.
      EXPECT_EQ(list.BoxEdit.isEnabled(), c.entry == 1);
      EXPECT_EQ(list.AreaFileEdit.isEnabled(), c.entry == 2);
      (c.entry == 1 ? list.BoxEdit : list.AreaFileEdit).setText(c.text);
      Press(*list.Buttons.button(QDialogButtonBox::Ok));
      // Refused: the list stays open with what was typed.
      EXPECT_EQ(list.isVisible(), !c.refusal.isNull());
    });
    // The single message repeats what was typed, or asks for a shapefile when none was named.
    if (!c.refusal.isNull()) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_TRUE(boxes[0].endsWith(c.refusal)) << boxes[0].toStdString();
      EXPECT_EQ(window->Area(), AreaChoice()) << "the window's area stays as it was";
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // Each file's drawing is cut alike.
    const ConversionOptions run = Convert(*window, 2);
    EXPECT_EQ(Described(convert_.runs.front().clip), Described(c.clip));
    EXPECT_EQ(Described(run.clip), Described(c.clip));
    EXPECT_EQ(run.clipTo, c.clipTo);
    // A line in each file's block.
    EXPECT_EQ(LogLines(*window).count(QStringLiteral("範囲：") + c.logged),
              c.logged.isNull() ? 0 : 2);
  }
}

TEST_F(SiteTest, ASourcesBoxIsTakenIntoTheTargetSystemFromItsPrj) {
  {
    test::ShapefileBuilder wells(dir_ / "wells", SHPT_POINT);
    const int name = wells.AddField("NAME", FTString, 10);
    wells.SetString(wells.AddPoint(139.70, 35.60), name, "W1");
    wells.SetString(wells.AddPoint(139.80, 35.70), name, "W2");
  }
  // The .prj tells the window that the box is in degrees. Without it the box could not be taken
  // into zone IX, as the next test shows.
  test::WriteFile(dir_ / "wells.prj", test::kJgd2011EsriWkt);
  test::WriteFile(dir_ / "dravik.conf", "[drawing]\ntoCrs=EPSG:6677\n");
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefiles({Q(dir_ / "roads.shp"), Q(dir_ / "wells.shp")});
  // Entry 4 is the second source, wells. Roads has no .prj and would not do here.
  ChooseArea(*window, 4);
  const std::optional<Box> clip = Convert(*window, 2).clip;
  ASSERT_TRUE(clip);
  // Away from the zone's meridian the box's corners are its extremes.
  const std::vector<test::Vertex> corners =
      test::Cs2cs("EPSG:6668", "EPSG:6677",
                  {{139.70, 35.60}, {139.80, 35.60}, {139.70, 35.70}, {139.80, 35.70}}, true, true);
  // Starts from a real corner and not from zeros. The wells lie west and south of the zone's
  // origin at 139°50' E, 36° N, so their coordinates are negative and a maximum begun at 0 would
  // stay there.
  Box expected{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const test::Vertex& corner : corners) {
    expected = {std::min(expected.minX, corner.x), std::min(expected.minY, corner.y),
                std::max(expected.maxX, corner.x), std::max(expected.maxY, corner.y)};
  }
  // The tolerance is a centimetre, as the target system is in metres.
  EXPECT_NEAR(clip->minX, expected.minX, 0.01);
  EXPECT_NEAR(clip->minY, expected.minY, 0.01);
  EXPECT_NEAR(clip->maxX, expected.maxX, 0.01);
  EXPECT_NEAR(clip->maxY, expected.maxY, 0.01);
}

TEST_F(SiteTest, ASourcesBoxThatCannotBeReprojectedIsRefusedBeforeTheRun) {
  // The shapefile has no .prj and no source system is chosen.
  test::WriteFile(dir_ / "dravik.conf", "[drawing]\ntoCrs=EPSG:6677\n");
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefiles({Q(dir_ / "rivers.shp"), Q(dir_ / "roads.shp")});
  // Entry 3 is the first source, rivers. The list accepts the choice; the refusal comes only when
  // the conversion is started.
  ChooseArea(*window, 3);
  const std::vector<QString> boxes = test::ConvertAnswering(
      *window, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Q("範囲にするファイルの座標系が分かりません（.prj がありません）: " +
                        dir_ / "rivers.shp."));
  EXPECT_TRUE(convert_.runs.empty());
  // The log still holds just its opening line, so the refusal comes before anything is written
  // about a run.
  EXPECT_EQ(window->Memo1.toPlainText(), QStringLiteral("開始"));
}

TEST_F(SiteTest, AProjectSavedFromTheListOpensIntoAnotherWindowAsItWas) {
  std::filesystem::create_directory(dir_ / "out");
  // The target is set only for the saving window. The opening one has a settings file of its own,
  // so it can learn EPSG:6677 from the project alone.
  test::WriteFile(dir_ / "saving.conf", "[drawing]\ntoCrs=EPSG:6677\n");
  const std::unique_ptr<TDravikF> saving = Window("saving.conf");
  saving->ChooseShapefiles({Q(dir_ / "roads.shp"), Q(dir_ / "rivers.shp")});
  Press(saving->CheckBox1);
  // The drawing is put into a folder other than the sources', so its path cannot be right by being
  // worked out again from the first file.
  saving->Edit2.setText(Q(dir_ / "out/all.dxf"));
  const std::string project = dir_ / "site.toml";
  UseList(
      *saving,
      [](TSiteF& list) {
        list.LayerEdit(1).setText(QStringLiteral("川"));
        list.LabelFieldBox(1).setText(QStringLiteral("CODE"));
        list.AreaBox.setCurrentIndex(1);
        list.BoxEdit.setText(QStringLiteral("0.1,0.2,100.3,4"));
        Press(list.SaveProjectButton);
      },
      Q(project));
  EXPECT_EQ(LogLines(*saving).last(), Q("プロジェクトを保存しました：" + project));
  // Kept as the measure for the window that opens the project, whose run has to be given the same
  // options.
  const ConversionOptions saved = Convert(*saving);

  const std::unique_ptr<TDravikF> opening = Window("opening.conf");
  // The NAME that Window typed is cleared, so the layer field in the sources below can only have
  // come from the project.
  opening->Edit4.setText(QString());
  UseList(
      *opening, [](TSiteF& list) { Press(list.OpenProjectButton); }, Q(project));
  EXPECT_EQ(opening->Edit1.text(), saving->Edit1.text());
  EXPECT_EQ(opening->Edit2.text(), Q(dir_ / "out/all.dxf"));
  EXPECT_TRUE(opening->CheckBox1.isChecked());
  EXPECT_EQ(opening->Area(), saving->Area());
  EXPECT_EQ(opening->Options().toCrs, "EPSG:6677");
  EXPECT_EQ(LogLines(*opening).last(), Q("プロジェクト：" + project));
  const ConversionOptions opened = Convert(*opening);
  EXPECT_EQ(Described(opened.sources), Described(saved.sources));
  // Spelled out once, since two runs that had both lost the settings would also be equal. The
  // layer field is NAME because the row for rivers left it to the window.
  EXPECT_EQ(Described(opened.sources)[1],
            dir_ / "rivers.shp" + " layer=川 layerField=NAME labelField=CODE");
  EXPECT_EQ(opened.dxfPath, saved.dxfPath);
  EXPECT_EQ(Described(opened.clip), Described(saved.clip));
  EXPECT_EQ(opened.toCrs, saved.toCrs);

  // A project that is no such file leaves the window as it was.
  test::WriteFile(dir_ / "bad.toml", "output = 1\n");
  const std::vector<QString> boxes = UseList(
      *opening, [](TSiteF& list) { Press(list.OpenProjectButton); }, Q(dir_ / "bad.toml"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("プロジェクトファイルの 1 行目")))
      << boxes[0].toStdString();
  // Edit1 still lists the files of the project opened before, so the failed one replaced nothing.
  EXPECT_EQ(opening->Edit1.text(), saving->Edit1.text());

  // Without a file there is nothing to save.
  const std::unique_ptr<TDravikF> empty = Window("empty.conf");
  const std::vector<QString> refused = UseList(
      *empty, [](TSiteF& list) { Press(list.SaveProjectButton); }, Q(dir_ / "empty.toml"));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0],
            Q("プロジェクトに入れるシェープファイルがありません: " + dir_ / "empty.toml."));
  // The refusal must not leave an empty project behind, even though a file name had been given.
  EXPECT_FALSE(test::FileExists(dir_ / "empty.toml"));
}

}  // namespace
}  // namespace dravik
