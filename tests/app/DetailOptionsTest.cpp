// The detail settings dialog: each setting reaches the run's options, and
// they persist between program starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/DravikU.h"
#include "app/OptionsU.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RecordingConvert.h"
#include "tests/app/WindowText.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::Q;

using test::RecordingConvert;

// The members' order matters: `settings_` is built from `dir_`. The windows are locals of the
// tests, so they are gone before `convert_`, which their conversion function comes from.
class DetailOptionsTest : public testing::Test {
 protected:
  // NAME is the first field and HEIGHT the second, so they are entries 0 and 1 of the dialog's
  // field lists.
  DetailOptionsTest() {
    test::ShapefileBuilder points(dir_ / "points", SHPT_POINT);
    const int name = points.AddField("NAME", FTString, 10);
    points.AddField("HEIGHT", FTDouble, 10, 2);
    points.SetString(points.AddPoint(1000, 2000), name, "A");
  }

  // All windows of one test share the settings file, so a later window starts from what an earlier
  // one saved there.
  std::unique_ptr<TDravikF> Window() {
    auto window = std::make_unique<TDravikF>(convert_.Function(), Q(settings_));
    window->ChooseShapefile(Q(dir_ / "points.shp"));
    return window;
  }

  // Opens the dialog, lets `set` change it and presses OK (or Cancel).
  static void SetOptions(TDravikF& window, const std::function<void(TOptionsF&)>& set,
                         bool ok = true) {
    const test::ModalDriver driver([&](QWidget& dialog) {
      auto* options = dynamic_cast<TOptionsF*>(&dialog);
      // On another kind of dialog this leaves only the lambda, before `set` is called on a null
      // pointer.
      ASSERT_NE(options, nullptr);
      set(*options);
      QTest::mouseClick(
          options->Buttons.button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
          Qt::LeftButton);
    });
    // The click returns once the dialog is closed, so the driver may hold `set` and `ok` by
    // reference.
    window.Button5.click();
    EXPECT_EQ(driver.Count(), 1);
  }

  // The options are returned as a copy, so a test can keep those of one run and compare them with
  // those of the next.
  ConversionOptions Convert(TDravikF& window) {
    window.Button3.click();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.Converting(); }, 10000));
    return convert_.seen;
  }

  test::TempDir dir_;
  std::string settings_ = dir_ / "settings/dravik.conf";
  RecordingConvert convert_;
};

TEST_F(DetailOptionsTest, EachSettingReachesTheRunsOptions) {
  // Each row changes one setting as a user would, from a list or by typing, and names the one
  // option that must follow. The list rows depend on the order of the entries: entry 9 gives
  // EPSG:6677, and the last one EPSG:6693. The typed target has a space at both ends, which must
  // be gone when it reaches the run.
  const struct {
    const char* name;
    std::function<void(TOptionsF&)> set;
    std::function<bool(const ConversionOptions&)> reached;
  } cases[] = {
      {"zone from the list", [](TOptionsF& d) { d.ToCrsBox.setCurrentIndex(9); },
       [](const ConversionOptions& o) { return o.toCrs == "EPSG:6677"; }},
      {"UTM zone from the list",
       [](TOptionsF& d) { d.ToCrsBox.setCurrentIndex(d.ToCrsBox.count() - 1); },
       [](const ConversionOptions& o) { return o.toCrs == "EPSG:6693"; }},
      {"target typed", [](TOptionsF& d) { d.ToCrsBox.setEditText(" +proj=utm +zone=54 "); },
       [](const ConversionOptions& o) { return o.toCrs == "+proj=utm +zone=54"; }},
      {"source from the list", [](TOptionsF& d) { d.FromCrsBox.setCurrentIndex(1); },
       [](const ConversionOptions& o) { return o.fromCrs == "EPSG:6668"; }},
      {"source typed", [](TOptionsF& d) { d.FromCrsBox.setEditText("EPSG:4301"); },
       [](const ConversionOptions& o) { return o.fromCrs == "EPSG:4301"; }},
      {"encoding from the list", [](TOptionsF& d) { d.EncodingBox.setCurrentIndex(2); },
       [](const ConversionOptions& o) { return o.encoding == "UTF-8"; }},
      {"encoding typed", [](TOptionsF& d) { d.EncodingBox.setEditText("KOI8-R"); },
       [](const ConversionOptions& o) { return o.encoding == "KOI8-R"; }},
      {"elevation field chosen",
       [](TOptionsF& d) {
         // Setting the index from code does not emit `activated`, which Qt keeps for a choice by
         // the user, so the row emits it itself.
         d.ElevationBox.setCurrentIndex(1);
         emit d.ElevationBox.activated(1);
       },
       [](const ConversionOptions& o) { return o.elevationField == "HEIGHT"; }},
      {"Z from geometry", [](TOptionsF& d) { d.ZFromGeometryCheck.setChecked(true); },
       [](const ConversionOptions& o) { return o.zFromGeometry; }},
      {"layer prefix", [](TOptionsF& d) { d.LayerPrefixEdit.setText("道路_"); },
       [](const ConversionOptions& o) { return o.layerPrefix == "道路_"; }},
      {"no layer colours", [](TOptionsF& d) { d.LayerColorsCheck.setChecked(false); },
       [](const ConversionOptions& o) { return !o.layerColors; }},
      {"scale", [](TOptionsF& d) { d.ScaleEdit.setText("1000"); },
       [](const ConversionOptions& o) { return o.scale == 1000.0; }},
      {"point circles", [](TOptionsF& d) { d.PointCircleEdit.setText("0.5"); },
       [](const ConversionOptions& o) { return o.pointCircleRadius == 0.5; }},
      {"label field chosen",
       [](TOptionsF& d) {
         // As with the elevation field, choosing an entry takes both the index and the signal.
         d.LabelFieldBox.setCurrentIndex(0);
         emit d.LabelFieldBox.activated(0);
       },
       [](const ConversionOptions& o) { return o.labelField == "NAME"; }},
      {"label height", [](TOptionsF& d) { d.LabelHeightEdit.setText("2.5"); },
       [](const ConversionOptions& o) { return o.labelHeight == 2.5; }},
      {"label layer", [](TOptionsF& d) { d.LabelLayerEdit.setText("注記"); },
       [](const ConversionOptions& o) { return o.labelLayer == "注記"; }},
      {"attributes", [](TOptionsF& d) { d.AttributesCheck.setChecked(true); },
       [](const ConversionOptions& o) { return o.attributes; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one settings file. Emptying it keeps a setting saved by the row before from
    // reaching this window.
    test::WriteFile(settings_, "");
    const std::unique_ptr<TDravikF> window = Window();
    const ConversionOptions before = Convert(*window);
    // The run before the change must have the defaults, or a setting that was already there could
    // pass for one the dialog made.
    EXPECT_TRUE(before.toCrs.empty() && before.layerColors && before.scale == 1.0 &&
                before.elevationField == "ELEV");
    SetOptions(*window, c.set);
    const ConversionOptions after = Convert(*window);
    EXPECT_TRUE(c.reached(after));
    EXPECT_EQ(after.shapefilePath, dir_ / "points.shp") << "the boxes still give the paths";
  }
}

TEST_F(DetailOptionsTest, CancelAndNumbersThatAreNoneChangeNothing) {
  const std::unique_ptr<TDravikF> window = Window();
  SetOptions(
      *window, [](TOptionsF& d) { d.ScaleEdit.setText("1000"); }, false);
  EXPECT_EQ(window->Options(), DetailOptions());

  // The error box names the number; the dialog stays until cancelled.
  std::vector<QString> errors;
  // One driver serves both dialogs. The click on OK opens the error box from inside the driver's
  // own call, so the driver is entered a second time for the box, closes it, and then goes on to
  // Cancel.
  const test::ModalDriver driver([&](QWidget& dialog) {
    if (auto* options = dynamic_cast<TOptionsF*>(&dialog)) {
      options->ScaleEdit.setText("0");
      options->Buttons.button(QDialogButtonBox::Ok)->click();
      // Cancel can still be clicked because the refused number left the dialog open.
      options->Buttons.button(QDialogButtonBox::Cancel)->click();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    errors.push_back(box->text());
    box->accept();
  });
  window->Button5.click();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QStringLiteral("倍率は 0 より大きい数でなければなりません: 0."));
  EXPECT_EQ(window->Options(), DetailOptions());
}

TEST_F(DetailOptionsTest, SettingsSurviveARestartButTheBoxesStartEmpty) {
  {
    const std::unique_ptr<TDravikF> window = Window();
    SetOptions(*window, [](TOptionsF& d) {
      // Every setting is changed, also those that must not be kept, so that the check after the
      // restart covers both kinds.
      d.ToCrsBox.setCurrentIndex(6);
      d.FromCrsBox.setCurrentIndex(1);
      d.EncodingBox.setCurrentIndex(2);
      d.ElevationBox.setText("HEIGHT");
      d.ZFromGeometryCheck.setChecked(true);
      // An empty prefix is a setting like the others and has to come back empty.
      d.LayerPrefixEdit.setText("");
      d.LayerColorsCheck.setChecked(false);
      d.ScaleEdit.setText("1000");
      d.PointCircleEdit.setText("2.5");
      d.LabelFieldBox.setText("NAME");
      d.LabelHeightEdit.setText("3");
      d.LabelLayerEdit.setText("注記");
      d.AttributesCheck.setChecked(true);
    });
  }
  // The first window is gone by now, so these settings can only come from the file.
  TDravikF restarted(ConvertShapefile, Q(settings_));
  EXPECT_EQ(restarted.Edit1.text(), QString());
  EXPECT_EQ(restarted.Edit4.text(), QString());
  // The expectation starts from the defaults and leaves out fromCrs, encoding and labelField,
  // though the dialog set them.
  DetailOptions expected;
  // This is entry 6 of the target list, chosen above.
  expected.toCrs = "EPSG:6674";
  expected.elevationField = "HEIGHT";
  expected.zFromGeometry = true;
  expected.layerPrefix = "";
  expected.layerColors = false;
  expected.scale = 1000;
  expected.pointCircleRadius = 2.5;
  expected.labelHeight = 3;
  expected.labelLayer = "注記";
  expected.attributes = true;
  // The source system and the encoding describe the one shapefile; the
  // label field starts empty as the layer field's box does.
  EXPECT_EQ(restarted.Options(), expected);

  // A hand-edited file with numbers the run refuses gives the defaults.
  test::WriteFile(settings_, "[drawing]\nscale=-3\npointCircleRadius=abc\n");
  // -3 is a number but not above zero, and "abc" is no number; both must fall back to the default.
  EXPECT_EQ(TDravikF(ConvertShapefile, Q(settings_)).Options(), DetailOptions());
}

// The settings file is opened as every input is: a FIFO there (or a device,
// a folder) is not opened at all. The window starts at once with the
// defaults and says in its log why; what the dialog sets then applies to the
// runs but is not written there, and nothing waits for a writer.
TEST_F(DetailOptionsTest, SettingsFileThatIsNoRegularFileIsPassedOverWithAWarning) {
  // mkfifo creates no folders, so the settings folder has to be there first.
  std::filesystem::create_directories(dir_ / "settings");
  ASSERT_EQ(::mkfifo(settings_.c_str(), 0600), 0);
  // Should the window wait for the FIFO's writer, one that writes nothing
  // comes every two seconds: the test then fails instead of hanging.
  std::jthread writer([this](const std::stop_token& stop) {
    for (int tick = 1; !stop.stop_requested(); ++tick) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // 200 ticks of 10 ms make the two seconds, while the short sleeps let the thread see a stop
      // request quickly.
      if (tick % 200 != 0) continue;
      // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking, so
      // this thread cannot hang either.
      const int fd = ::open(settings_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  });
  QElapsedTimer clock;
  clock.start();
  const std::unique_ptr<TDravikF> window = Window();
  // One second lies well below the two that pass before the first writer comes, so a window that
  // waited would exceed it.
  EXPECT_LT(clock.elapsed(), 1000) << "the window waited for the settings file";
  EXPECT_EQ(window->Options(), DetailOptions());
  EXPECT_EQ(window->Memo1.toPlainText(),
            QStringLiteral("開始\n警告：設定ファイルが通常のファイルではないので、詳細設定は読みも"
                           "保存もしません。既定の設定で始めます: ") +
                Q(settings_));
  clock.restart();
  SetOptions(*window, [](TOptionsF& d) { d.ScaleEdit.setText("1000"); });
  EXPECT_LT(clock.elapsed(), 1000) << "saving waited for the settings file";
  EXPECT_EQ(Convert(*window).scale, 1000.0);
  // Saving must not have replaced the FIFO with a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(settings_));

  // A device is passed over alike; a folder too.
  for (const std::string& other : {std::string("/dev/zero"), dir_.Path()}) {
    // remove() deletes a symbolic link itself and not what it points to, so the second round takes
    // away the link and leaves /dev/zero alone.
    std::filesystem::remove(settings_);
    std::filesystem::create_symlink(other, settings_);
    const TDravikF restarted(ConvertShapefile, Q(settings_));
    EXPECT_EQ(restarted.Options(), DetailOptions()) << other;
    EXPECT_TRUE(restarted.Memo1.toPlainText().contains(QStringLiteral("通常のファイルではない")))
        << other;
  }
}

// A UTF-8 table that declares nothing reads as Shift-JIS: choosing UTF-8 in
// the dialog shows its field names right at once; a name still being typed
// leaves the lists as they were.
TEST_F(DetailOptionsTest, FieldListsFollowTheEncodingBeingChosen) {
  {
    test::ShapefileBuilder table(dir_ / "utf8", SHPT_POINT);
    table.AddField("標高", FTDouble, 10, 2);
    table.AddPoint(0, 0);
  }
  const ShapefileSummary summary = ReadShapefileSummary(dir_ / "utf8.shp", "");
  // The dialog is built directly and not shown; changing the encoding text is enough to refill the
  // lists.
  TOptionsF dialog(nullptr, DetailOptions(), summary);
  ASSERT_EQ(dialog.ElevationBox.count(), 1);
  EXPECT_NE(dialog.ElevationBox.itemText(0), QStringLiteral("標高（実数）"));
  // The text read under the table's own encoding is kept to compare with after the encoding box is
  // cleared.
  const QString shiftJisText = dialog.ElevationBox.itemText(0);
  dialog.EncodingBox.setEditText(QStringLiteral("UTF-8"));
  EXPECT_EQ(dialog.ElevationBox.itemText(0), QStringLiteral("標高（実数）"));
  EXPECT_EQ(dialog.LabelFieldBox.itemText(0), QStringLiteral("標高（実数）"));
  // This is no encoding name, as in the middle of typing, so the lists must keep the UTF-8 names.
  dialog.EncodingBox.setEditText(QStringLiteral("no-such-encodin"));
  EXPECT_EQ(dialog.ElevationBox.itemText(0), QStringLiteral("標高（実数）"));
  dialog.EncodingBox.setEditText(QString());
  EXPECT_EQ(dialog.ElevationBox.itemText(0), shiftJisText) << "back to what the table declares";
}

}  // namespace
}  // namespace dravik
