// What the window shows as soon as a shapefile is chosen: the fields to pick
// from, the summary line, and for data in latitude and longitude the notice
// with the zone proposed, which one click accepts.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <stdlib.h>

#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <string>

#include "app/DravikU.h"
#include "app/OptionsU.h"
#include "app/ShapefileList.h"
#include "rtl/CodePage932.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/WindowText.h"
#include "tests/support/GeoFixtures.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// Drives the real main window over shapefiles built on the spot and checks the texts it shows, the
// options it holds and the drawings it writes. A test builds its files, opens a window, chooses a
// file and reads the labels; a conversion then runs to its end, and the command line draws the
// same file for comparison. Shapefiles, drawings and the settings file share one temporary
// directory, so a window opened later in a test starts from what an earlier one stored there.
// Builders end their scope before a window reads their files.
class ShapefileChoiceTest : public testing::Test {
 protected:
  // The settings path is the same for each window of a test, so a dravik.conf written beforehand
  // decides how the window starts. The default function is the real conversion, which is why the
  // tests can compare the drawings on disk.
  std::unique_ptr<TDravikF> Window(ConvertFunction convert = ConvertShapefile) {
    return std::make_unique<TDravikF>(std::move(convert), Q(dir_ / "dravik.conf"));
  }

  // Three points around (lon, lat), with or without a JGD2011 .prj.
  std::string Points(const std::string& name, double lon, double lat, bool prj) {
    {
      // The inner block ends the builder's life before the path is returned, so no window reads a
      // shapefile that is still being written.
      test::ShapefileBuilder points(dir_ / name, SHPT_POINT);
      const int field = points.AddField("NAME", FTString, 10);
      for (int i = 0; i < 3; ++i) {
        // For 139.70, 35.69 the points run to 139.72, 35.70, a spread so small that the three of
        // them call for the same zone.
        points.SetString(points.AddPoint(lon + i * 0.01, lat + i * 0.005), field, "P");
      }
    }
    // The slash binds tighter than the plus, so the extension is added to the joined path. The
    // same holds for the other paths built this way.
    if (prj) test::WriteFile(dir_ / name + ".prj", test::kJgd2011EsriWkt);
    return dir_ / name + ".shp";
  }

  // True only when the run ends within 30 seconds and its last log line is the normal ending.
  // After a timeout the log is not looked at, and a run that ends with another last line counts as
  // failed too.
  bool Convert(TDravikF& window) {
    window.Button3.click();
    return QTest::qWaitFor([&window] { return !window.Converting(); }, 30000) &&
           LogLines(window).last() == QStringLiteral("終了");
  }

  // Gives an empty string on success and the whole command on failure, so that comparing the
  // result with "" prints what was run. The arguments go to the shell as they are, so callers must
  // quote their paths.
  std::string RunConvertCommand(const std::string& arguments) {
    // The cache directory is moved into the test's own directory, which keeps the command from
    // reading or filling the user's cache.
    const std::string command = "env XDG_CACHE_HOME='" + dir_.Path() +
                                "/cache' '" DRAVIK_CONVERT "' --quiet " + arguments +
                                " 2>/dev/null";
    return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
  }

  // A fresh directory for each test, since the fixture is made anew each time. It outlives the
  // windows, which are locals of the test bodies.
  test::TempDir dir_;
};

TEST_F(ShapefileChoiceTest, FieldListsFillWithDecodedNamesAndTypes) {
  // An empty `declared` gives the builder no encoding to declare, so the window has to read the
  // CP932 bytes without being told; the second case declares UTF-8. `encode` turns the UTF-8
  // literals of this source into the bytes the table is to hold.
  const struct {
    const char* name;
    std::string declared;
    std::string (*encode)(std::string_view);
  } cases[] = {
      {"shift_jis", "", [](std::string_view s) { return Utf8ToCp932(s); }},
      {"utf8", "UTF-8", [](std::string_view s) { return std::string(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      test::ShapefileBuilder table(dir_ / c.name, SHPT_POINT, c.declared);
      const int title = table.AddField(c.encode("書籍名"), FTString, 20);
      const int height = table.AddField(c.encode("標高"), FTDouble, 10, 2);
      table.AddField("CODE", FTInteger, 6);
      // 1000 is no possible longitude or latitude, so this file cannot pass for data in degrees.
      const int row = table.AddPoint(1000, 1000);
      table.SetString(row, title, c.encode("坊っちゃん"));
      table.SetDouble(row, height, 12.5);
    }
    const std::unique_ptr<TDravikF> window = Window();
    // Typed before the file is chosen, so that the check below shows that filling the list leaves
    // the text alone.
    window->Edit4.setText(QStringLiteral("typed"));
    window->ChooseShapefile(Q(dir_ / c.name + ".shp"));
    ASSERT_EQ(window->Edit4.count(), 3);
    EXPECT_EQ(window->Edit4.itemText(0), QStringLiteral("書籍名（文字）"));
    EXPECT_EQ(window->Edit4.itemText(1), QStringLiteral("標高（実数）"));
    EXPECT_EQ(window->Edit4.itemText(2), QStringLiteral("CODE（整数）"));
    EXPECT_EQ(window->Edit4.text(), QStringLiteral("typed")) << "what was typed stays";
    // Choosing puts the name alone into the box, as if typed.
    window->Edit4.setCurrentIndex(0);
    // Qt sends activated only when the user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand. Without it the box would not react as it does to a real choice.
    emit window->Edit4.activated(0);
    EXPECT_EQ(window->Edit4.text(), QStringLiteral("書籍名"));
    // The run has to find the field again in the table's own encoding from the decoded name, so
    // this tests the way back as well as the display.
    ASSERT_TRUE(Convert(*window));
    EXPECT_TRUE(
        LogLines(*window).contains(QStringLiteral("proceeding with field 書籍名 for LayerNames")));
  }
}

TEST_F(ShapefileChoiceTest, SummaryLineNamesTypeRecordsSystemAndEncoding) {
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefile(Q(Points("tokyo", 139.70, 35.69, true)));
  EXPECT_EQ(window->Label5.text(),
            QStringLiteral(
                "タイプ：Point　レコード数：3　座標系：GCS_JGD_2011　文字コード：Shift_JIS (932)"));
  {
    // Coordinates of tens of thousands cannot be degrees, so even without a .prj this file must
    // bring up neither the notice nor its button.
    test::ShapefileBuilder utf8(dir_ / "metres", SHPT_ARC, "UTF-8");
    utf8.AddField("NAME", FTString, 10);
    utf8.AddShape({0}, {{-30000, -64000}, {-29000, -63000}});
  }
  window->ChooseShapefile(Q(dir_ / "metres.shp"));
  EXPECT_EQ(
      window->Label5.text(),
      QStringLiteral("タイプ：Arc　レコード数：1　座標系：不明（.prj なし）　文字コード：UTF-8"));
  EXPECT_EQ(window->Label6.text(), QStringLiteral("座標系：変換しない（不明（.prj なし） のまま）"))
      << "metres need no notice, only the systems applied";
  EXPECT_FALSE(window->Button6.isVisibleTo(window.get()));

  // The file before left one field in the list, so the count of 0 shows that a failed choice also
  // clears what the last good one filled in.
  window->ChooseShapefile(Q(dir_ / "missing.shp"));
  EXPECT_EQ(window->Label5.text(), Q("シェープファイルを開けません: " + dir_ / "missing.shp"));
  EXPECT_EQ(window->Edit4.count(), 0);
}

// Accepting the proposal gives the drawing that dravik-convert gives with
// that zone, byte for byte.
TEST_F(ShapefileChoiceTest, DegreesAreNoticedAndTheProposedZoneAccepted) {
  // Only Osaka lacks a .prj. It covers the path where the source system has to be supplied along
  // with the zone, while the other two read theirs from the file.
  const struct {
    const char* name;
    double lon, lat;
    bool prj;
    const char* zone;
  } cases[] = {
      {"tokyo", 139.70, 35.69, true, "平面直角座標系 IX 系 (EPSG:6677)"},
      {"osaka", 135.50, 34.69, false, "平面直角座標系 VI 系 (EPSG:6674)"},
      {"fukuoka", 130.40, 33.59, true, "平面直角座標系 II 系 (EPSG:6670)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before accepted a zone, and the window keeps that in the settings file. Without
    // emptying it the next window would start with a target already set and show another notice.
    test::WriteFile(dir_ / "dravik.conf", "");
    const std::string shp = Points(c.name, c.lon, c.lat, c.prj);
    const std::unique_ptr<TDravikF> window = Window();
    window->ChooseShapefile(Q(shp));
    const QString notice = window->Label6.text();
    // The height the wrapped text needs at the label's width must not exceed the label's height,
    // or the end of the notice would be cut off.
    EXPECT_LE(window->Label6.heightForWidth(window->Label6.width()), window->Label6.height());
    EXPECT_TRUE(notice.contains(QStringLiteral("このままでは図面が度の単位になります")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("提案（データの位置から）")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromUtf8(c.zone))) << notice.toStdString();
    EXPECT_EQ(notice.contains(QStringLiteral(".prj がなく")), !c.prj);
    ASSERT_TRUE(window->Button6.isVisibleTo(window.get()));

    // Not accepted: the run warns in the log and writes degrees.
    ASSERT_TRUE(Convert(*window));
    EXPECT_TRUE(LogLines(*window)
                    .filter(QStringLiteral("警告："))
                    .first()
                    .contains(QString::fromUtf8(c.zone)));

    QTest::mouseClick(&window->Button6, Qt::LeftButton);
    EXPECT_FALSE(window->Button6.isVisibleTo(window.get()));
    // "EPSG:" and four digits make 9 characters, so "平面直角座標系 IX 系 (EPSG:6677)" yields "EPSG:6677"
    // without the closing bracket. find counts bytes, as substr does, so the Japanese text in
    // front does no harm.
    const std::string code = std::string(c.zone).substr(std::string(c.zone).find("EPSG:"), 9);
    EXPECT_EQ(window->Options().toCrs, code);
    // With a .prj the source stays empty and the file's own system counts. Without one, accepting
    // also fills in JGD2011 latitude and longitude.
    EXPECT_EQ(window->Options().fromCrs, c.prj ? "" : "EPSG:6668");
    // The first run's warning is still in the log and would make the check for no warnings fail,
    // so the log is set back to its opening line.
    window->Memo1.setPlainText(QStringLiteral("開始"));
    ASSERT_TRUE(Convert(*window));
    EXPECT_TRUE(LogLines(*window).filter(QStringLiteral("警告：")).isEmpty());

    // The window writes its drawing beside the shapefile under the same base name, so the
    // command's drawing needs a name of its own or one would overwrite the other.
    const std::string expected = dir_ / c.name + "-cli.dxf";
    ASSERT_EQ(RunConvertCommand("--to-crs " + code + (c.prj ? "" : " --from-crs EPSG:6668") + " '" +
                                shp + "' '" + expected + "'"),
              "");
    EXPECT_EQ(test::ReadFile(dir_ / c.name + ".dxf"), test::ReadFile(expected));
  }
}

TEST_F(ShapefileChoiceTest, AcceptedZonePersistsAndANewShapefileStartsWithItsOwnSource) {
  {
    // This window lives in a block of its own, so it is gone before the restarted one reads the
    // settings file.
    const std::unique_ptr<TDravikF> window = Window();
    window->ChooseShapefile(Q(Points("osaka", 135.50, 34.69, false)));
    QTest::mouseClick(&window->Button6, Qt::LeftButton);
    ASSERT_EQ(window->Options().fromCrs, "EPSG:6668");
    // Another shapefile without a .prj is asked about again.
    window->ChooseShapefile(Q(Points("tokyo", 139.70, 35.69, false)));
    // Accepting Osaka's proposal set the source for that file alone. Were it kept, a file with
    // unknown coordinates would silently be read as JGD2011.
    EXPECT_EQ(window->Options().fromCrs, "");
    // The kept target is shown, and Tokyo's own zone proposed with the source.
    const QStringList lines = window->Label6.text().split('\n');
    ASSERT_EQ(lines.size(), 2) << window->Label6.text().toStdString();
    // The longest notice, under the systems line, is shown whole.
    EXPECT_LE(window->Label6.heightForWidth(window->Label6.width()), window->Label6.height());
    EXPECT_EQ(lines[0],
              QStringLiteral("座標系：不明（.prj なし） → 平面直角座標系 VI 系 (EPSG:6674)"));
    EXPECT_EQ(lines[1],
              QStringLiteral("このファイルの位置からの提案は 平面直角座標系 IX 系 (EPSG:6677) "
                             "です（いまの変換先とは違います）。.prj がないので変換元は "
                             "JGD2011 緯度経度 (EPSG:6668) とします"));
    EXPECT_TRUE(window->Button6.isVisibleTo(window.get()));
  }
  const std::unique_ptr<TDravikF> restarted = Window();
  // The target is still Osaka's zone, because Tokyo's proposal was shown but not accepted.
  EXPECT_EQ(restarted->Options().toCrs, "EPSG:6674");
  EXPECT_EQ(restarted->Options().fromCrs, "");
}

// A target kept from an earlier shapefile is shown, and a file of another
// zone is proposed its own: accepted, its drawing is the command line's in
// that zone, and the log names the systems used.
TEST_F(ShapefileChoiceTest, AKeptTargetIsShownAndAFileOfAnotherZoneProposedItsOwn) {
  // Zone IX is set as if kept from an earlier session, while the file chosen below lies in zone
  // VI, so target and proposal differ.
  test::WriteFile(dir_ / "dravik.conf", "[drawing]\ntoCrs=EPSG:6677\n");
  const std::unique_ptr<TDravikF> window = Window();
  const std::string osaka = Points("osaka", 135.50, 34.69, true);
  window->ChooseShapefile(Q(osaka));
  QStringList lines = window->Label6.text().split('\n');
  ASSERT_EQ(lines.size(), 2) << window->Label6.text().toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("座標系：GCS_JGD_2011 → 平面直角座標系 IX 系 (EPSG:6677)"));
  EXPECT_EQ(lines[1],
            QStringLiteral("このファイルの位置からの提案は 平面直角座標系 VI 系 (EPSG:6674) "
                           "です（いまの変換先とは違います）"));
  QTest::mouseClick(&window->Button6, Qt::LeftButton);
  EXPECT_EQ(window->Options().toCrs, "EPSG:6674");
  // The line break at the end of the expected text shows that a second line still follows the
  // systems after the proposal is accepted.
  EXPECT_TRUE(window->Label6.text().startsWith(
      QStringLiteral("座標系：GCS_JGD_2011 → 平面直角座標系 VI 系 (EPSG:6674)\n")));
  ASSERT_TRUE(Convert(*window));
  EXPECT_TRUE(LogLines(*window).contains(
      QStringLiteral("座標系：JGD2011 → JGD2011 / Japan Plane Rectangular CS VI")));
  // No source system is passed, since the command reads it from the .prj as the window does. The
  // closing quote is part of the last path piece, because the slash is applied before the plus.
  ASSERT_EQ(RunConvertCommand("--to-crs EPSG:6674 '" + osaka + "' '" + dir_ / "cli.dxf'"), "");
  EXPECT_EQ(test::ReadFile(dir_ / "osaka.dxf"), test::ReadFile(dir_ / "cli.dxf"));

  // Far from every zone: a UTM zone, and the distance said.
  window->ChooseShapefile(Q(Points("sea", 150.0, 30.0, true)));
  lines = window->Label6.text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  // UTM zones are 6 degrees wide counted from 180° W, so 150° E opens zone 56: (150 + 180) / 6 + 1
  // = 56.
  EXPECT_TRUE(lines[1].contains(QStringLiteral("JGD2011 UTM 56N 帯 (EPSG:6693)")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("約 280 km 以上離れています")));
}

// Three prefectures' latitude/longitude files chosen together: one click
// draws each in its own zone, as the command line does for that zone.
TEST_F(ShapefileChoiceTest, EachFileOfSeveralIsDrawnInItsOwnZone) {
  const struct {
    const char* name;
    double lon, lat;
    const char* zone;
    const char* roman;
  } places[] = {{"fukuoka", 130.40, 33.59, "EPSG:6670", "II"},
                {"osaka", 135.50, 34.69, "EPSG:6674", "VI"},
                {"tokyo", 139.70, 35.69, "EPSG:6677", "IX"}};
  QStringList paths;
  // None of the three gets a .prj, so each needs both a source and a target, and the command below
  // is given both as well.
  for (const auto& place : places) paths.append(Q(Points(place.name, place.lon, place.lat, false)));
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefiles(paths);
  QStringList lines = window->Label6.text().split('\n');
  ASSERT_EQ(lines.size(), 2) << window->Label6.text().toStdString();
  EXPECT_EQ(lines[0],
            QStringLiteral("座標系：変換しない（不明（.prj なし） のまま）（すべてのファイル）"));
  EXPECT_EQ(lines[1],
            QStringLiteral(
                "緯度経度のデータがあります。提案：各ファイルをその位置の系に変換（II、VI、IX）"));
  QTest::mouseClick(&window->Button6, Qt::LeftButton);
  EXPECT_EQ(window->Label6.text(),
            QStringLiteral("座標系：緯度経度の各ファイルをその位置の系に変換（II、VI、IX）"));

  // Retyped without its last file, the list keeps the choice.
  window->Edit1.setText(ShapefilesText(paths.mid(0, 2)));
  // setText does not send editingFinished, which is what a user leaving the box would cause, so it
  // is sent by hand to have the list read again.
  emit window->Edit1.editingFinished();
  EXPECT_EQ(window->Label6.text(),
            QStringLiteral("座標系：緯度経度の各ファイルをその位置の系に変換（II、VI）"));
  // The full list is put back because the run below must draw all three. Tokyo, dropped and named
  // again, must still get its own zone.
  window->Edit1.setText(ShapefilesText(paths));
  emit window->Edit1.editingFinished();

  ASSERT_TRUE(Convert(*window));
  const QStringList log = LogLines(*window);
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    // Each file has its own block in the log, opened by this line. Searching from here on keeps
    // the systems line of an earlier file from being taken for this one's.
    const qsizetype block =
        log.indexOf(QStringLiteral("シェープファイル：") + Q(dir_ / place.name + ".shp"));
    ASSERT_GE(block, 0);
    // The run names the systems by PROJ's names.
    const qsizetype systems = log.indexOf(QRegularExpression(QStringLiteral("座標系：.*")), block);
    // The pattern has to match a whole line, hence its open end. A missing line gives -1, which
    // fails here before it could be used as an index.
    ASSERT_GT(systems, block);
    EXPECT_EQ(log[systems],
              QStringLiteral("座標系：JGD2011 → JGD2011 / Japan Plane Rectangular CS ") +
                  QString::fromUtf8(place.roman));
    const std::string expected = dir_ / place.name + "-cli.dxf";
    ASSERT_EQ(RunConvertCommand(std::string("--from-crs EPSG:6668 --to-crs ") + place.zone + " '" +
                                dir_ / place.name + ".shp' '" + expected + "'"),
              "");
    EXPECT_EQ(test::ReadFile(dir_ / place.name + ".dxf"), test::ReadFile(expected));
  }
}

TEST_F(ShapefileChoiceTest, ARecordLimitOfZeroOrLessIsWarnedOfInTheLog) {
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefile(Q(Points("tokyo", 139.70, 35.69, true)));
  // Both values still end the run normally, so only the warning tells the user why the drawing has
  // no records.
  for (const char* limit : {"0", "-1"}) {
    window->Edit3.setText(QString::fromUtf8(limit));
    ASSERT_TRUE(Convert(*window));
    EXPECT_TRUE(LogLines(*window).contains(
        QStringLiteral("警告：最大Elm数が 0 以下なので、どのレコードも変換しません")))
        << limit;
    // Without setting the log back, the warning for "0" would still be there and satisfy the check
    // for "-1".
    window->Memo1.setPlainText(QStringLiteral("開始"));
  }
}

TEST_F(ShapefileChoiceTest, TheLogNamesTheDrawingWrittenWithItsExtension) {
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefile(Q(Points("tokyo", 139.70, 35.69, true)));
  // The extension typed is replaced and not added to, so drawing.txt becomes drawing.dxf and no
  // file of the typed name may appear.
  window->Edit2.setText(Q(dir_ / "drawing.txt"));
  ASSERT_TRUE(Convert(*window));
  EXPECT_TRUE(LogLines(*window).contains(Q("図面：" + dir_ / "drawing.dxf")));
  EXPECT_TRUE(test::FileExists(dir_ / "drawing.dxf"));
  EXPECT_FALSE(test::FileExists(dir_ / "drawing.txt"));
}

TEST_F(ShapefileChoiceTest, ALongSummaryIsCutWithAnEllipsisAndTheDialogTakesTheWindowsFont) {
  const std::string shp = Points("long", 139.70, 35.69, false);
  // The .prj is written by hand because its system name must be too long for the label. That
  // pushes the encoding, the last part of the summary, out of sight.
  test::WriteFile(dir_ / "long.prj",
                  "PROJCS[\"JGD_2011_Japan_Zone_9_with_a_name_long_enough_to_hide_the_encoding\","
                  "GEOGCS[\"GCS_JGD_2011\"]]");
  const std::unique_ptr<TDravikF> window = Window();
  window->ChooseShapefile(Q(shp));
  EXPECT_TRUE(window->Label5.text().endsWith(QStringLiteral("…")))
      << window->Label5.text().toStdString();
  // The shortened text, ellipsis included, is measured in the label's own font and has to fit its
  // width.
  EXPECT_LE(window->Label5.fontMetrics().horizontalAdvance(window->Label5.text()),
            window->Label5.width());
  // The tooltip keeps the whole line, so the encoding cut from the label can still be read there.
  EXPECT_TRUE(window->Label5.toolTip().endsWith(QStringLiteral("文字コード：Shift_JIS (932)")));

  // The dialog is only constructed, not shown; its font is settled by then.
  const TOptionsF dialog(window.get(), window->Options(), window->Summary());
  EXPECT_EQ(dialog.font(), window->font());
}

}  // namespace
}  // namespace dravik
