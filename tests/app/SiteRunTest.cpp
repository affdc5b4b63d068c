// The window's drawing of several files run for real: every file in one
// drawing under its own layer names, cut to the area chosen, with one
// progress line over all of them and one stop.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QMessageBox>
#include <QTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/DravikU.h"
#include "app/SiteU.h"
#include "tests/app/HeldConvert.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/WindowText.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// The layers of the drawing's entities.
std::set<std::string> EntityLayers(const std::string& dxf) {
  const std::vector<std::string> lines = test::CrLfLines(dxf);
  std::set<std::string> layers;
  bool entities = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string& code = lines[i];
    const std::string& value = lines[i + 1];
    if (code == "  2" && value == "ENTITIES") entities = true;
    if (code == "  0" && value == "ENDSEC") entities = false;
    if (entities && code == "  8") layers.insert(value);
  }
  return layers;
}

class SiteRunTest : public testing::Test {
 protected:
  SiteRunTest() {
    Lines(dir_ / "roads", 0);
    Lines(dir_ / "rivers", 100);
  }

  // Three lines named N0 to N2 from x = `x` on, 1 apart.
  static void Lines(const std::string& base, double x) {
    test::ShapefileBuilder lines(base, SHPT_ARC);
    const int name = lines.AddField("NAME", FTString, 10);
    for (int r = 0; r < 3; ++r) {
      lines.SetString(lines.AddShape({0}, {{x + r, 0.5}, {x + r + 0.25, 2}}), name,
                      "N" + std::to_string(r));
    }
  }

  // The window with both files in one drawing, the roads' layers named R,
  // cut to `area` when it is not empty.
  std::unique_ptr<TDravikF> Window(ConvertFunction convert, const QString& area = {}) {
    auto window = std::make_unique<TDravikF>(std::move(convert), Q(dir_ / "dravik.conf"));
    window->ChooseShapefiles({Q(dir_ / "roads.shp"), Q(dir_ / "rivers.shp")});
    window->Edit4.setText(QStringLiteral("NAME"));
    window->CheckBox1.click();
    const test::ModalDriver driver([&](QWidget& dialog) {
      auto& list = dynamic_cast<TSiteF&>(dialog);
      list.LayerEdit(0).setText(QStringLiteral("R"));
      list.AreaBox.setCurrentIndex(area.isEmpty() ? 0 : 1);
      list.BoxEdit.setText(area);
      list.Buttons.button(QDialogButtonBox::Ok)->click();
    });
    window->Button7.click();
    return window;
  }

  test::TempDir dir_;
};

TEST_F(SiteRunTest, EveryFileGoesIntoOneDrawingUnderItsOwnLayerNamesCutToTheArea) {
  const struct {
    const char* what;
    QString area;
    std::set<std::string> layers;
  } cases[] = {
      {"whole", {}, {"R_N0", "R_N1", "R_N2", "rivers_N0", "rivers_N1", "rivers_N2"}},
      // The second road is cut through; the third and the rivers lie outside.
      {"cut", QStringLiteral("-1,0,1.1,3"), {"R_N0", "R_N1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<TDravikF> window = Window(ConvertShapefile, c.area);
    const std::vector<QString> boxes = test::ConvertAnswering(
        *window, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    const QStringList log = LogLines(*window);
    EXPECT_EQ(log.mid(1, 3), (QStringList{Q("シェープファイル：" + dir_ / "roads.shp"),
                                          Q("シェープファイル：" + dir_ / "rivers.shp"),
                                          Q("図面：" + dir_ / "roads_site.dxf")}));
    EXPECT_EQ(log.last(), QStringLiteral("終了"));
    EXPECT_EQ(EntityLayers(test::ReadFile(dir_ / "roads_site.dxf")), c.layers);
  }
}

TEST_F(SiteRunTest, OneProgressLineCountsEveryFilesRecordsAndOneStopEndsTheDrawing) {
  test::HeldConvert held;
  const std::unique_ptr<TDravikF> window = Window(held.Function());
  // The first report, made while the first file's layers are collected,
  // counts every file's records.
  window->Button3.click();
  ASSERT_TRUE(held.WaitUntilHeld());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Memo1.HasProgressLine(); }, 60000));
  EXPECT_EQ(LogLines(*window).last(), QStringLiteral("変換中 □□□□□□□□□□ 0% (0 / 6 レコード)"));
  QTest::mouseClick(&window->Button3, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Converting(); }, 60000));
  EXPECT_EQ(LogLines(*window).last(), QStringLiteral("中止"));
  EXPECT_FALSE(test::FileExists(dir_ / "roads_site.dxf"));
}

}  // namespace
}  // namespace dravik
