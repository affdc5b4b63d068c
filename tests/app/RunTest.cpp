// A run in the window: it goes on beside the event loop, shows how far it
// has come, and can be stopped by the convert button or by closing.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/DravikU.h"
#include "tests/app/ExecWithin.h"
#include "tests/app/HeldConvert.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/WindowText.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::LogLines;
using test::Q;

// Runs conversions from the window and watches them from the event loop: the controls, the log,
// the progress line and the output folder. Most tests use a conversion that holds after it has
// started, so that the window can be examined or stopped at a known point; one uses the real
// conversion on a large input and compares it with a direct call. Listing the folder before and
// after shows whether a stopped run left something behind. A modal driver in the fixture turns an
// unexpected dialog into a failure.
std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Whole-file comparison in pieces: the drawings here are large.
bool SameBytes(const std::string& path1, const std::string& path2) {
  std::ifstream file1(path1, std::ios::binary);
  std::ifstream file2(path2, std::ios::binary);
  // A file that cannot be opened equals nothing, so two missing drawings do not pass as the same.
  if (!file1 || !file2) return false;
  std::vector<char> piece1(1 << 20);
  std::vector<char> piece2(1 << 20);
  while (file1 && file2) {
    file1.read(piece1.data(), static_cast<std::streamsize>(piece1.size()));
    file2.read(piece2.data(), static_cast<std::streamsize>(piece2.size()));
    // The last piece is usually short, so the counts are compared first and only the bytes really
    // read after that. If one file ends exactly at a piece and the other goes on, the next round
    // reads 0 bytes against some and returns false.
    if (file1.gcount() != file2.gcount() ||
        !std::equal(piece1.begin(), piece1.begin() + file1.gcount(), piece2.begin())) {
      return false;
    }
  }
  return !file1 && !file2;
}

// Collects the lines of a direct run. The decimal separator has to match the one the window's log
// uses, or lines with numbers would differ.
class VectorLog : public ConversionLog {
 public:
  void AppendLine(const std::string& line) override { lines << Q(line); }
  std::string DecimalSeparator() const override { return ","; }  // the tests' locale
  QStringList lines;
};

class RunTest : public testing::Test {
 protected:
  // The drawing gets a folder apart from the input, so that a listing shows only what a run wrote
  // there.
  RunTest() { std::filesystem::create_directory(dir_ / "out"); }

  // `records` lines of `vertices` vertices each, with a name per record.
  void MakeInput(int records, int vertices) {
    test::ShapefileBuilder roads(dir_ / "roads", SHPT_ARC);
    const int name = roads.AddField("NAME", FTString, 10);
    std::vector<test::Vertex> line;
    for (int v = 0; v < vertices; ++v) line.push_back({v * 0.5, v * 0.25});
    for (int r = 0; r < records; ++r) {
      // The names repeat from R0 to R6, so in a large input many records share a layer name.
      roads.SetString(roads.AddShape({0}, line), name, "R" + std::to_string(r % 7));
    }
  }

  void FillBoxes(TDravikF& form) {
    form.Edit1.setText(Q(dir_ / "roads.shp"));
    form.Edit2.setText(Q(dir_ / "out/roads.dxf"));
    form.Edit4.setText(QStringLiteral("NAME"));
  }

  // Starts a run of `held` on a small input and waits until it is held.
  void StartHeldRun(TDravikF& form, test::HeldConvert& held) {
    MakeInput(3, 2);
    FillBoxes(form);
    form.Button3.click();
    ASSERT_TRUE(held.WaitUntilHeld());
  }

  static bool WaitForRunEnd(const TDravikF& form) {
    return QTest::qWaitFor([&form] { return !form.Converting(); }, 60000);
  }

  // The window's state while it runs, or while it is idle.
  static void ExpectControlsFor(const TDravikF& form, bool converting) {
    // The inputs are locked during a run. The convert button stays enabled because it then stops
    // the run, and the close button because closing does so too.
    for (const QWidget* input :
         std::vector<const QWidget*>{&form.Edit1, &form.Edit2, &form.Edit3, &form.Edit4,
                                     &form.Button1, &form.Button2, &form.Button5}) {
      EXPECT_EQ(input->isEnabled(), !converting);
    }
    EXPECT_TRUE(form.Button3.isEnabled());
    EXPECT_TRUE(form.Button4.isEnabled());
    EXPECT_EQ(form.Button3.text(),
              converting ? QStringLiteral("中\u3000止") : QStringLiteral("変\u3000換"));
    EXPECT_EQ(form.Memo1.isReadOnly(), converting);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    EXPECT_EQ(cursor != nullptr && cursor->shape() == Qt::BusyCursor, converting);
  }

  test::TempDir dir_;
  // Any error box is a failure here.
  test::ModalDriver noBoxes_{[](QWidget& dialog) {
    ADD_FAILURE() << "unexpected box: " << dialog.windowTitle().toStdString();
    // The box is closed after the failure is noted, as it would otherwise block the test.
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) box->accept();
  }};
};

TEST_F(RunTest, EventLoopTurnsDuringALongRunAndTheLogAndDrawingAreAsBefore) {
  MakeInput(200, 5000);  // a million vertices: some hundred milliseconds
  TDravikF DravikF;
  FillBoxes(DravikF);

  int ticksDuringRun = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  // The ticks are counted only while a run is on. If the conversion blocked the event loop, none
  // would arrive and the count would stay 0.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (DravikF.Converting()) ++ticksDuringRun;
  });
  ticker.start(1);
  DravikF.Button3.click();
  ExpectControlsFor(DravikF, true);
  ASSERT_TRUE(WaitForRunEnd(DravikF));
  EXPECT_GT(ticksDuringRun, 0);
  ExpectControlsFor(DravikF, false);

  // The same run made directly: the same lines in the same order, the same bytes.
  ConversionOptions options;
  options.shapefilePath = dir_ / "roads.shp";
  options.dxfPath = dir_ / "direct.dxf";
  options.layerFieldText = "NAME";
  VectorLog direct;
  ConvertShapefile(options, direct);
  // The window adds these three lines before the conversion's own and one after them; what lies
  // between must equal the direct run's log.
  const QStringList start = {QStringLiteral("開始"),
                             QStringLiteral("シェープファイル：") + Q(dir_ / "roads.shp"),
                             QStringLiteral("図面：") + Q(dir_ / "out/roads.dxf")};
  EXPECT_EQ(LogLines(DravikF), start + direct.lines + QStringList{QStringLiteral("終了")});
  EXPECT_TRUE(SameBytes(dir_ / "out/roads.dxf", dir_ / "direct.dxf"));
}

TEST_F(RunTest, ProgressLineShowsDuringALongRunAndIsGoneAfter) {
  test::HeldConvert held;
  TDravikF DravikF(held.Function());
  StartHeldRun(DravikF, held);
  // Held at the start of its records, longer than a glance.
  ASSERT_TRUE(QTest::qWaitFor([&] { return DravikF.Memo1.HasProgressLine(); }, 60000));
  // Nothing is converted yet while the run is held, hence 0 of the 3 records made by the helper.
  EXPECT_EQ(LogLines(DravikF).last(), QStringLiteral("変換中 □□□□□□□□□□ 0% (0 / 3 レコード)"));
  EXPECT_TRUE(
      LogLines(DravikF).contains(QStringLiteral("proceeding with field NAME for LayerNames")));

  // Without this the held run would not go on to its normal end.
  held.Release();
  ASSERT_TRUE(WaitForRunEnd(DravikF));
  const QStringList lines = LogLines(DravikF);
  EXPECT_EQ(lines.last(), QStringLiteral("終了"));
  EXPECT_EQ(lines.filter(QStringLiteral("変換中")).size(), 0);
  EXPECT_FALSE(DravikF.Memo1.HasProgressLine());
}

TEST_F(RunTest, ConvertButtonStopsTheRunAndTheWindowIsReadyForTheNext) {
  test::HeldConvert held;
  TDravikF DravikF(held.Function());
  // Written before the folder is listed, so the old drawing belongs to the expected contents.
  test::WriteFile(dir_ / "out/roads.dxf", "the previous drawing\r\n");
  const std::set<std::string> before = FolderEntries(dir_ / "out");
  StartHeldRun(DravikF, held);
  ExpectControlsFor(DravikF, true);
  QMimeData shapefile;
  shapefile.setUrls({QUrl::fromLocalFile(Q(dir_ / "roads.shp"))});
  QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &shapefile, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&DravikF, &drag);
  EXPECT_FALSE(drag.isAccepted()) << "a dropped file would change the run's inputs";
  // A click on the 中止 button; no second run starts.
  QTest::mouseClick(&DravikF.Button3, Qt::LeftButton);
  ASSERT_TRUE(WaitForRunEnd(DravikF));
  EXPECT_EQ(LogLines(DravikF).last(), QStringLiteral("中止"));
  EXPECT_FALSE(LogLines(DravikF).contains(QStringLiteral("終了")));
  EXPECT_EQ(FolderEntries(dir_ / "out"), before) << "no temporary left";
  // A stopped run must leave the earlier drawing as it was, byte for byte.
  EXPECT_EQ(test::ReadFile(dir_ / "out/roads.dxf"), "the previous drawing\r\n");
  ExpectControlsFor(DravikF, false);

  // The next run goes through (this one is not held).
  DravikF.Button3.click();
  ASSERT_TRUE(WaitForRunEnd(DravikF));
  EXPECT_EQ(LogLines(DravikF).last(), QStringLiteral("終了"));
  EXPECT_NE(test::ReadFile(dir_ / "out/roads.dxf"), "the previous drawing\r\n");
}

TEST_F(RunTest, ClosingDuringARunStopsItAndThenEndsTheProgram) {
  test::WriteFile(dir_ / "out/roads.dxf", "the previous drawing\r\n");
  const std::set<std::string> before = FolderEntries(dir_ / "out");
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "閉じる" : "close box");
    // Declared before the window, so it still exists when the window waits for its run on
    // destruction.
    test::HeldConvert held;
    TDravikF DravikF(held.Function());
    DravikF.show();
    // Queued so that it runs inside the event loop started below, because closing the window is
    // expected to end that loop.
    QTimer::singleShot(0, &DravikF, [&] {
      StartHeldRun(DravikF, held);
      if (byButton) {
        QTest::mouseClick(&DravikF.Button4, Qt::LeftButton);
      } else {
        DravikF.close();
      }
      // The close request only asks the run to stop; the window goes once the run has ended.
      EXPECT_TRUE(DravikF.isVisible()) << "open until the run has ended";
    });
    EXPECT_EQ(test::ExecWithin(60000), 0);
    EXPECT_FALSE(DravikF.isVisible());
    EXPECT_FALSE(DravikF.Converting());
    EXPECT_EQ(LogLines(DravikF).last(), QStringLiteral("中止"));
    EXPECT_EQ(FolderEntries(dir_ / "out"), before) << "no temporary left";
    EXPECT_EQ(test::ReadFile(dir_ / "out/roads.dxf"), "the previous drawing\r\n");
  }
}

// Leaving the inner block destroys the window while its run is held. The destructor has to end
// that run by itself, since nothing releases it.
TEST_F(RunTest, WindowDestroyedDuringARunWaitsForIt) {
  test::HeldConvert held;
  {
    TDravikF DravikF(held.Function());
    StartHeldRun(DravikF, held);
  }
  QCoreApplication::processEvents();  // what the run posted is dropped with the window
  // No earlier drawing was written here, so an empty folder means neither a drawing nor a
  // temporary file is left.
  EXPECT_TRUE(FolderEntries(dir_ / "out").empty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace dravik
