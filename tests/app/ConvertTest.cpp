// Converting from the window: the log, the error box, the idle window after.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <stdlib.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <vector>

#include "app/Application.h"
#include "app/DravikU.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/WindowText.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// The values are copied while the box is open, since they are compared after it has been closed.
struct ErrorBoxSeen {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

// Every test starts with a shapefile of two lines, named A and B, and with the window's boxes
// filled in so that a click on the convert button is enough.
class ConvertTest : public testing::Test {
 protected:
  ConvertTest() {
    test::ShapefileBuilder roads(dir_ / "roads", SHPT_ARC);
    const int name = roads.AddField("NAME", FTString, 10);
    // The coordinate 10.25 has a fraction on purpose: the drawing is searched for it to see which
    // decimal sign was written.
    roads.SetString(roads.AddShape({0}, {{0.5, 1}, {10.25, 20}}), name, "A");
    roads.SetString(roads.AddShape({0}, {{3, 4}, {5, 6}}), name, "B");
    roads.Close();
    DravikF.Edit1.setText(Q(dir_ / "roads.shp"));
    DravikF.Edit2.setText(Q(dir_ / "roads.dxf"));
    DravikF.Edit4.setText(QStringLiteral("NAME"));
  }

  // Clicks the convert button and waits for the run to end; returns the
  // error boxes it showed, each closed with OK.
  std::vector<ErrorBoxSeen> Convert() {
    std::vector<ErrorBoxSeen> boxes;
    const test::ModalDriver driver([&boxes](QWidget& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      // This ASSERT leaves only the lambda, not the test, and a dialog of another kind then stays
      // open.
      ASSERT_NE(box, nullptr);
      boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    DravikF.Button3.click();
    // The click does not wait for the run, so the event loop is kept turning until the window
    // reports that it is idle, for at most 60 seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !DravikF.Converting(); }, 60000));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    return boxes;
  }

  test::TempDir dir_;
  TDravikF DravikF;
};

TEST_F(ConvertTest, RunsAccumulateInTheLogEachEndingWithEnd) {
  EXPECT_TRUE(Convert().empty());
  const QStringList first = LogLines(DravikF);
  // The lines below index up to first[3], so fewer than four lines must stop the test here.
  ASSERT_GE(first.size(), 4);
  EXPECT_EQ(first.first(), QStringLiteral("開始"));
  // Each run's block starts by naming its shapefile.
  EXPECT_EQ(first[1], QStringLiteral("シェープファイル：") + Q(dir_ / "roads.shp"));
  // Then the drawing it goes into, as the run names it.
  EXPECT_TRUE(first[2].startsWith(QStringLiteral("図面："))) << first[2].toStdString();
  EXPECT_TRUE(first[2].endsWith(QStringLiteral(".dxf"))) << first[2].toStdString();
  EXPECT_TRUE(first[3].startsWith(QStringLiteral("最小："))) << first[3].toStdString();
  EXPECT_TRUE(first[3].contains(QLatin1Char(','))) << "the locale's decimal comma";
  EXPECT_TRUE(first.contains(QStringLiteral("proceeding with field NAME for LayerNames")));
  EXPECT_EQ(first.last(), QStringLiteral("終了"));

  const std::string dxf = test::ReadFile(dir_ / "roads.dxf");
  EXPECT_NE(dxf.find("10.25"), std::string::npos);
  // The whole drawing is searched, so it may hold no comma at all, while the log line above must
  // have one.
  EXPECT_EQ(dxf.find(','), std::string::npos) << "the drawing's numbers keep their full stop";
  EXPECT_TRUE(test::FileExists(std::string(getenv("XDG_CACHE_HOME")) + "/dravik/test.txt"));

  EXPECT_TRUE(Convert().empty());
  // "開始" is written once for the window and not for each run. If the first log has n lines, the
  // second run brings it to 2n - 1.
  const QStringList run = first.mid(1);
  EXPECT_EQ(LogLines(DravikF), QStringList{QStringLiteral("開始")} + run + run);
}

TEST_F(ConvertTest, FailedRunShowsOneErrorBoxNamingTheFileAndTheWindowGoesOn) {
  // `/` binds tighter than `+`, so the closing full stop of each text is appended as part of the
  // path: the expected message ends in "missing.shp.".
  const struct {
    std::string shapefile, dxf, text;
  } cases[] = {
      {dir_ / "missing.shp", dir_ / "roads.dxf",
       "シェープファイルを開けません: " + dir_ / "missing.shp."},
      {dir_ / "roads.shp", dir_ / "no/such/roads.dxf",
       "不正なファイル名です: " + dir_ / "no/such/roads.dxf."},
  };
  for (const auto& c : cases) {
    // The log is put back to its starting line so that the check for "終了" sees this run alone.
    DravikF.Memo1.setPlainText(QStringLiteral("開始"));
    DravikF.Edit1.setText(Q(c.shapefile));
    DravikF.Edit2.setText(Q(c.dxf));
    const std::vector<ErrorBoxSeen> boxes = Convert();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8(kApplicationTitle));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(boxes[0].text, Q(c.text));
    EXPECT_FALSE(LogLines(DravikF).contains(QStringLiteral("終了")));
  }

  // The same window is used again after both failures, which shows that an error leaves it able to
  // convert.
  DravikF.Edit1.setText(Q(dir_ / "roads.shp"));
  DravikF.Edit2.setText(Q(dir_ / "roads.dxf"));
  EXPECT_TRUE(Convert().empty());
  EXPECT_EQ(LogLines(DravikF).last(), QStringLiteral("終了"));
}

TEST_F(ConvertTest, WhatTheUserTypedIntoTheLogDoesNotStopTheNextLine) {
  DravikF.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&DravikF));
  DravikF.Memo1.setFocus();
  // With the cursor at the start, a log that wrote at the cursor would put its lines before "開始";
  // they have to go to the end.
  DravikF.Memo1.moveCursor(QTextCursor::Start);
  QTest::keyClicks(&DravikF.Memo1, QStringLiteral("typed "));
  Convert();
  QStringList lines = LogLines(DravikF);
  EXPECT_EQ(lines.first(), QStringLiteral("typed 開始"));
  EXPECT_EQ(lines.last(), QStringLiteral("終了"));

  DravikF.Memo1.selectAll();
  QTest::keyClick(&DravikF.Memo1, Qt::Key_Delete);
  ASSERT_TRUE(DravikF.Memo1.toPlainText().isEmpty());
  Convert();
  lines = LogLines(DravikF);
  // After the log is emptied, the run's own first line must come first, with no blank line before
  // it and no new "開始".
  EXPECT_EQ(lines.first(), QStringLiteral("シェープファイル：") + Q(dir_ / "roads.shp"));
  EXPECT_EQ(lines.last(), QStringLiteral("終了"));
}

}  // namespace
}  // namespace dravik
