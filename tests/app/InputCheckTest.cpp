// Inputs the window refuses or asks about before a run, and the DXF path
// that follows a shapefile path typed by hand.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/DravikU.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/WindowText.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// Runs real conversions from a window on a small generated shapefile and checks what the user is
// asked or told first. The fixture writes twelve line records with one NAME field, and each window
// opens on them with its settings file in the test's own folder. A test edits a box, a setting or
// a file, presses convert through the answering helper, then compares the box texts, the log and
// whether the drawing exists. A refused or declined run leaves a log of just the start line. The
// last test converts nothing and types into the path boxes instead.
class InputCheckTest : public testing::Test {
 protected:
  InputCheckTest() {
    test::ShapefileBuilder roads(dir_ / "roads", SHPT_ARC);
    const int name = roads.AddField("NAME", FTString, 10);
    // Twelve records, so that a maximum of 10 visibly cuts the result while a blank one does not.
    // Record i runs from (1000, 0) to (1001, i), so no two lines are alike.
    for (int i = 0; i < 12; ++i) {
      roads.SetString(roads.AddShape({0}, {{1000, 0}, {1001, 1.0 * i}}), name, "R");
    }
  }

  // The settings path lies in the temporary folder, so a run depends on what the test wrote there.
  // Choosing the shapefile also fills in the drawing path, roads.dxf beside it, which the tests
  // look for afterwards.
  std::unique_ptr<TDravikF> Window() {
    auto window = std::make_unique<TDravikF>(ConvertShapefile, Q(dir_ / "dravik.conf"));
    window->ChooseShapefile(Q(dir_ / "roads.shp"));
    return window;
  }

  static std::vector<QString> Convert(TDravikF& window,
                                      const std::function<void(QMessageBox&)>& answer) {
    return test::ConvertAnswering(window, answer);
  }

  // Finds the button by its exact visible text, so a changed caption fails the test.
  static void PressButton(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
      if (button->text() == text) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    // The box is closed even when the button is missing, as otherwise its modal loop would go on
    // and the run would never end.
    box.reject();
  }

  test::TempDir dir_;
};

TEST_F(InputCheckTest, MaximumThatIsNoNumberIsRefusedBeforeAnythingIsCreated) {
  // Blanks inside or after the digits count as wrong input too: "1 0" is not read as 10, and "10 "
  // is not trimmed.
  for (const char* text : {"abc", "1 0", "10 ", "-"}) {
    SCOPED_TRACE(text);
    const std::unique_ptr<TDravikF> window = Window();
    window->Edit3.setText(QString::fromUtf8(text));
    const std::vector<QString> boxes =
        Convert(*window, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    // Stops the test here if no box came, since the next line reads the first entry.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("入力値が数値ではありません."));
    // A log of only the start line shows that the run ended before it named its files or converted
    // anything.
    EXPECT_EQ(window->Memo1.toPlainText(), QStringLiteral("開始"));
    EXPECT_FALSE(test::FileExists(dir_ / "roads.dxf"));
  }
  // Full-width digits, as a Japanese input method types them, are digits.
  {
    const std::unique_ptr<TDravikF> window = Window();
    window->Edit3.setText(QStringLiteral("１０"));
    // No box is expected. Should one show, it is rejected so that the test goes on, and its text
    // makes the list non-empty.
    EXPECT_TRUE(Convert(*window, [](QMessageBox& box) { box.reject(); }).empty());
    const std::string dxf = test::ReadFile(dir_ / "roads.dxf");
    std::size_t polylines = 0;
    // Counts whole lines that read POLYLINE, with a line break on both sides. Of the twelve
    // records the maximum lets ten through, so ten are expected.
    for (std::size_t at = dxf.find("\r\nPOLYLINE\r\n"); at != std::string::npos;
         at = dxf.find("\r\nPOLYLINE\r\n", at + 1)) {
      ++polylines;
    }
    EXPECT_EQ(polylines, 10u);
  }
  // Blank is still no limit.
  const std::unique_ptr<TDravikF> window = Window();
  window->Edit3.setText(QStringLiteral(" "));
  EXPECT_TRUE(Convert(*window, [](QMessageBox& box) { box.reject(); }).empty());
  EXPECT_TRUE(LogLines(*window).contains(QStringLiteral("オブジェクト数： 12")));
  EXPECT_EQ(LogLines(*window).last(), QStringLiteral("終了"));
}

TEST_F(InputCheckTest, FieldTheTableLacksIsAskedAbout) {
  // Going back comes first: the converting case leaves roads.dxf in the shared folder, and the
  // check that no drawing exists would then fail.
  const struct {
    const char* name;
    bool convert;
  } cases[] = {{"go back", false}, {"convert with numbered layers", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TDravikF> window = Window();
    window->Edit4.setText(QStringLiteral("書籍"));
    const std::vector<QString> asked = Convert(*window, [&c](QMessageBox& box) {
      EXPECT_EQ(box.icon(), QMessageBox::Question);
      PressButton(box, c.convert ? QStringLiteral("番号の画層で変換") : QStringLiteral("戻る"));
    });
    ASSERT_EQ(asked.size(), 1u);
    // The question lists the fields the table does have, here just NAME, so the user can correct
    // the entry.
    EXPECT_EQ(asked[0],
              QStringLiteral(
                  "画層用フィールド「書籍」がテーブルにありません。\nテーブルのフィールド：NAME"));
    EXPECT_EQ(test::FileExists(dir_ / "roads.dxf"), c.convert);
    if (!c.convert) {
      EXPECT_EQ(window->Memo1.toPlainText(), QStringLiteral("開始"));
      continue;
    }
    const QStringList log = LogLines(*window);
    // Entries 0 to 2 are the start line and the two file paths, so the note about the layers is
    // the first thing said after them.
    EXPECT_EQ(
        log[3],
        QStringLiteral("画層用フィールド「書籍」がありません。画層はレコードごとの番号になります"));
    EXPECT_TRUE(log.contains(QStringLiteral("Id field 書籍 not found, using default")));
    EXPECT_EQ(log.last(), QStringLiteral("終了"));
  }
  // A field the table has is not asked about.
  const std::unique_ptr<TDravikF> window = Window();
  window->Edit4.setText(QStringLiteral("NAME"));
  EXPECT_TRUE(Convert(*window, [](QMessageBox& box) { box.reject(); }).empty());
}

// An elevation field that is a date gives no elevation: asked about as a
// field the table lacks, by the rule the run selects fields with.
TEST_F(InputCheckTest, ElevationFieldThatGivesNoElevationIsAskedAbout) {
  {
    // The inner block ends the builder's life before a window opens the files.
    test::ShapefileBuilder dated(dir_ / "dated", SHPT_POINTZ);
    const int name = dated.AddField("NAME", FTString, 10);
    dated.AddNativeField("DAY", 'D', 8);
    const int row = dated.AddPoint(1, 2);
    dated.SetString(row, name, "R");
    // Field 1 is DAY, the second one added; NAME has index 0.
    dated.SetString(row, 1, "20240131");
  }
  // The stream is a temporary that closes at the end of this statement, so the settings are on
  // disk before the window is made. They have to be, as the window gets the path when it is
  // constructed.
  std::ofstream(dir_ / "dravik.conf") << "[drawing]\nelevationField=DAY\n";
  auto window = std::make_unique<TDravikF>(ConvertShapefile, Q(dir_ / "dravik.conf"));
  window->ChooseShapefile(Q(dir_ / "dated.shp"));
  const std::vector<QString> asked =
      Convert(*window, [](QMessageBox& box) { PressButton(box, QStringLiteral("このまま変換")); });
  ASSERT_EQ(asked.size(), 1u);
  // Unlike a missing field, DAY appears in the list of fields: it exists, but its type cannot give
  // a height.
  EXPECT_EQ(asked[0], QStringLiteral("標高フィールド「DAY」は日付・論理・メモのフィールドで、標高に"
                                     "なりません。\nテーブルのフィールド：NAME、DAY"));
  // Going on is allowed, and the log then records the consequence, an elevation of 0.
  EXPECT_TRUE(
      LogLines(*window).contains(QStringLiteral("標高フィールド「DAY」は日付・論理・メモのフィール"
                                                "ドで、標高になりません。標高は 0 になります")));
  EXPECT_EQ(LogLines(*window).last(), QStringLiteral("終了"));
}

TEST_F(InputCheckTest, MissingIndexIsRebuiltForTheRunWhenTheUserAgrees) {
  ASSERT_EQ(std::remove((dir_ / "roads.shx").c_str()), 0);
  // Declining comes first, while no drawing exists yet; after the agreed run roads.dxf is there
  // and would spoil that check.
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild);
    const std::unique_ptr<TDravikF> window = Window();
    // The window already reports the missing index when the shapefile is chosen, before convert is
    // pressed.
    EXPECT_EQ(window->Label5.text(),
              Q("インデックスファイル (.shx) が見つかりません: " + dir_ / "roads.shx"));
    const std::vector<QString> asked = Convert(*window, [rebuild](QMessageBox& box) {
      PressButton(box, rebuild ? QStringLiteral("作り直して変換") : QStringLiteral("戻る"));
    });
    ASSERT_EQ(asked.size(), 1u);
    // Compares only the start, since the box may go on to explain what rebuilding means.
    EXPECT_TRUE(asked[0].startsWith(
        Q("インデックスファイル (.shx) が見つかりません: " + dir_ / "roads.shx")))
        << asked[0].toStdString();
    EXPECT_EQ(test::FileExists(dir_ / "roads.dxf"), rebuild);
    EXPECT_EQ(LogLines(*window).last(), rebuild ? QStringLiteral("終了") : QStringLiteral("開始"));
    // The index must still be absent after the agreed run as well, so the rebuilt one served that
    // run alone.
    EXPECT_FALSE(test::FileExists(dir_ / "roads.shx")) << "nothing is written beside the data";
  }
}

TEST_F(InputCheckTest, TypedShapefilePathProposesItsDxfUnlessTheUserChoseAnother) {
  const std::unique_ptr<TDravikF> window = Window();
  window->show();
  // Key events and focus need an active window, so the typing waits for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_EQ(window->Edit2.text(), Q(dir_ / "roads.dxf"));
  window->Edit1.setFocus();
  // With the old path selected, the first key replaces it and the rest build up the new one.
  window->Edit1.selectAll();
  QTest::keyClicks(&window->Edit1, Q(dir_ / "rivers.shp"));
  EXPECT_EQ(window->Edit2.text(), Q(dir_ / "rivers.dxf"));

  // A drawing path that differs from the proposal stands for the user's own choice, so further
  // typing must leave it alone.
  window->Edit2.setText(Q(dir_ / "mine.dxf"));
  window->Edit1.selectAll();
  QTest::keyClicks(&window->Edit1, Q(dir_ / "lakes.shp"));
  EXPECT_EQ(window->Edit2.text(), Q(dir_ / "mine.dxf"));

  window->Edit2.clear();
  // Backspace turns lakes.shp into lakes.sh. The proposal replaces whatever follows the last dot,
  // so it is still lakes.dxf.
  QTest::keyClick(&window->Edit1, Qt::Key_Backspace);
  EXPECT_EQ(window->Edit2.text(), Q(dir_ / "lakes.dxf")) << "an empty box takes the proposal";
}

}  // namespace
}  // namespace dravik
