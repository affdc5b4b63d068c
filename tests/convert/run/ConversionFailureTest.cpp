#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "convert/ConversionError.h"
#include "rtl/InOutError.h"
#include "tests/convert/ConversionFixture.h"
#include "tests/support/FileHandles.h"
#include "tests/support/ProcessGuards.h"

namespace dravik::test {
namespace {

class ConversionFailure : public ConversionFixture {
 protected:
  void SetUp() override {
    ShapefileBuilder shp(Base(), SHPT_ARC);
    shp.AddField("NAME", FTString, 8);
    for (int i = 0; i < 3; ++i) shp.AddShape({0}, {{0, 0}, {1, 1}});
  }

  // The message of the error the run raises, "" when it succeeds.
  std::string FailureOf(const ConversionOptions& options) {
    try {
      ConvertShapefile(options, log_);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::string FailureOf(const std::string& shapefile, const std::string& dxf) {
    ConversionOptions options = Options(shapefile);
    options.dxfPath = dxf;
    return FailureOf(options);
  }

  // `make` writes a shapefile of `records` records at a base, the record
  // `failing` with a coordinate that is no number (none when it is -1). A
  // run on each failing file leaves the drawing there before it, the trace
  // of the records before the failing one, and nothing else.
  void ExpectEachFailureLeavesThePreviousDrawing(
      const std::function<void(const std::string& base, int failing)>& make, int records,
      const std::vector<int>& failings, const std::string& layerField = "") {
    make(Base("good"), -1);
    ConversionOptions options = Options(Base("good"));
    options.layerFieldText = layerField;
    ConvertShapefile(options, log_);
    const Lines goodTrace = TraceLines();
    ASSERT_EQ(goodTrace.size(), static_cast<std::size_t>(records));

    for (const int failing : failings) {
      const std::string base = Base("bad" + std::to_string(failing));
      make(base, failing);
      WriteFile(DxfPath(), "the previous drawing\r\n");
      options.shapefilePath = base + ".shp";
      // Records are counted from 1 where a person reads them.
      EXPECT_EQ(FailureOf(options), "レコード " + std::to_string(failing + 1) +
                                        " の座標が数ではありません: " + base + ".shp");
      EXPECT_EQ(ReadFile(DxfPath()), "the previous drawing\r\n") << failing;
      EXPECT_EQ(TraceLines(), Lines(goodTrace.begin(), goodTrace.begin() + failing)) << failing;
      for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "out.dxf" || name == "trace.txt" || name.starts_with("in.") ||
                    name.starts_with("good.") || name.starts_with("bad"))
            << name;
      }
    }
  }
};

TEST_F(ConversionFailure, EachFailureHasItsMessageAndLeavesNoDrawing) {
  const int filesBefore = OpenFileCount();
  ASSERT_EQ(::mkdir((dir_ / "folder.dxf").c_str(), 0755), 0);
  test::WriteFile(dir_ / "nodbf.shp", ReadFile(Base() + ".shp"));
  test::WriteFile(dir_ / "nodbf.shx", ReadFile(Base() + ".shx"));
  test::WriteFile(dir_ / "noshx.shp", ReadFile(Base() + ".shp"));
  test::WriteFile(dir_ / "noshx.dbf", ReadFile(Base() + ".dbf"));
  const struct {
    std::string shapefile, dxf, message;
  } cases[] = {
      {dir_ / "missing.shp", DxfPath(), "シェープファイルを開けません: " + dir_ / "missing.shp"},
      {dir_ / "nodbf.shp", DxfPath(), "属性テーブルを開けません: " + dir_ / "nodbf.dbf"},
      {dir_ / "noshx.shp", DxfPath(),
       "インデックスファイル (.shx) が見つかりません: " + dir_ / "noshx.shx"},
      {Base(), dir_ / "no/such/out.dxf", "不正なファイル名です: " + dir_ / "no/such/out.dxf"},
      {Base(), dir_ / "folder", "ファイルではなくフォルダです: " + dir_ / "folder.dxf"},
      {Base(), "", "不正なファイル名です"},  // no name to give
      {Base(), dir_.Path() + "/", "不正なファイル名です: " + dir_.Path() + "/"}};
  for (const auto& c : cases) {
    log_.lines.clear();
    EXPECT_EQ(FailureOf(c.shapefile, c.dxf), c.message) << c.shapefile << " -> " << c.dxf;
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_FALSE(FileExists(DxfPath()));
    EXPECT_FALSE(FileExists(dir_ / "no"));
    EXPECT_FALSE(FileExists(TracePath()));
  }
  EXPECT_FALSE(FileExists(".dxf"));
  EXPECT_EQ(OpenFileCount(), filesBefore);
  EXPECT_EQ(FailureOf(Base(), DxfPath()), "");
}

// An index rebuilt from the main file, for the run alone: the drawing is the
// one the shapefile's own index gives, and nothing is left behind, neither
// beside the shapefile nor in the temporary folder.
TEST_F(ConversionFailure, RestoredIndexConvertsAsTheIndexWouldAndLeavesNothing) {
  {
    ShapefileBuilder shp(Base("lines"), SHPT_ARCZ);
    const int name = shp.AddField("NAME", FTString, 8);
    for (int i = 0; i < 40; ++i) {
      shp.AddShape({0, 2}, {{0, 0, 1}, {1, double(i)}, {2, 2}, {3, 3, double(i)}});
      shp.SetString(i, name, "n" + std::to_string(i % 3));
    }
    shp.AddNull();
  }
  ConversionOptions options = Options(Base("lines"));
  options.layerFieldText = "NAME";
  ConvertShapefile(options, log_);
  const std::string withIndex = ReadFile(DxfPath());
  const std::string index = ReadFile(Base("lines") + ".shx");

  const TempDir tmp;
  const ScopedEnvironmentVariable tmpdir("TMPDIR", tmp.Path().c_str());
  const int filesBefore = OpenFileCount();
  for (const bool indexThere : {true, false}) {
    // A damaged index is not read at all.
    test::WriteFile(Base("lines") + ".shx", "damaged");
    if (!indexThere) std::filesystem::remove(Base("lines") + ".shx");
    std::filesystem::remove(DxfPath());
    options.restoreIndex = true;
    ConvertShapefile(options, log_);
    EXPECT_EQ(ReadFile(DxfPath()), withIndex) << indexThere;
    EXPECT_EQ(FileExists(Base("lines") + ".shx"), indexThere);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    EXPECT_EQ(OpenFileCount(), filesBefore);
  }
  // What a failing run leaves: nothing either.
  WriteFile(Base("lines") + ".shp", ReadFile(Base("lines") + ".shp").substr(0, 50));
  EXPECT_NE(FailureOf(options), "");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
  EXPECT_EQ(index.size(), 100u + 41 * 8);
}

// Main files that would keep a rebuilt index growing: a header that claims
// 4 GiB over a record whose length leads back to itself, or over 4 GiB of
// zeros (records of no length). The rebuild reads no more than the file
// holds and ends when asked to stop; either way nothing is left behind.
TEST_F(ConversionFailure, RestoringAnIndexEndsWithinTheMainFileOrWhenStopped) {
  const auto claim4GiB = [](std::fstream& shp) {
    shp.seekp(24);
    shp.write("\x7f\xff\xff\xff", 4);  // the file's length in 16-bit words
  };
  struct Case {
    const char* name;
    std::function<void(std::fstream&)> damage;
    bool sparse;      // the file grown to 4 GiB
    int stopAfterMs;  // -1: never asked; 0: before the run
    std::string error;
  };
  const std::string path = Base("lines") + ".shp";
  const std::string unrestorable = "インデックスファイル (.shx) を作り直せません: " + path;
  const auto loopBack = [&](std::fstream& shp) {
    claim4GiB(shp);
    shp.seekp(100 + 4);
    shp.write("\xff\xff\xff\xfc", 4);  // -4 words: back to its own header
  };
  const std::vector<Case> cases = {
      {"record leading back to itself", loopBack, false, -1, unrestorable},
      {"record leading back to itself, stopped", loopBack, false, 0, "中止"},
      {"4 GiB of records of no length, stopped", claim4GiB, true, 100, "中止"},
  };
  const TempDir tmp;
  const ScopedEnvironmentVariable tmpdir("TMPDIR", tmp.Path().c_str());
  const int filesBefore = OpenFileCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ShapefileBuilder shp(Base("lines"), SHPT_ARC);
      shp.AddField("NAME", FTString, 8);
      shp.AddShape({0}, {{0, 0}, {1, 1}});
    }
    std::filesystem::remove(Base("lines") + ".shx");
    {
      std::fstream shp(path, std::ios::in | std::ios::out | std::ios::binary);
      c.damage(shp);
    }
    if (c.sparse) std::filesystem::resize_file(path, std::uintmax_t{4} << 30);
    std::atomic<bool> stop{c.stopAfterMs == 0};
    ConversionOptions options = Options(Base("lines"));
    options.restoreIndex = true;
    options.cancelRequested = &stop;
    std::jthread stopper;
    if (c.stopAfterMs > 0) {
      stopper = std::jthread([&stop, ms = c.stopAfterMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        stop = true;
      });
    }
    EXPECT_EQ(FailureOf(options), c.error);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    EXPECT_FALSE(FileExists(Base("lines") + ".shx"));
    EXPECT_EQ(OpenFileCount(), filesBefore);
  }
}

TEST_F(ConversionFailure, TraceFileThatCannotBeCreatedRemovesTheStartedDrawing) {
  const int filesBefore = OpenFileCount();
  ConversionOptions options = Options(Base());
  options.traceFilePath = dir_ / "no/such/trace.txt";
  try {
    ConvertShapefile(options, log_);
    FAIL() << "the run succeeded";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), kIoPathNotFound);
    EXPECT_EQ(e.SystemError(), ENOENT);
    EXPECT_EQ(e.Operation(), IoOperation::kCreate);
    EXPECT_EQ(e.Path(), options.traceFilePath);
    EXPECT_EQ(std::string(e.what()), "不正なファイル名です: " + options.traceFilePath);
  }
  EXPECT_EQ(log_.lines.size(), 4u);  // the summary came before
  EXPECT_FALSE(FileExists(DxfPath()));
  EXPECT_EQ(OpenFileCount(), filesBefore);
}

TEST_F(ConversionFailure, FullDiskDuringTheRecordsRemovesNothingOfTheUsers) {
  {
    ShapefileBuilder big(Base("big"), SHPT_ARC);
    std::vector<Vertex> line(1000, Vertex{1, 2});
    for (int i = 0; i < 200; ++i) big.AddShape({0}, line);
  }
  const std::string full = dir_ / "full.dxf";
  ASSERT_TRUE(LinkToFullDevice(full));
  EXPECT_EQ(FailureOf(Base("big"), full), "ディスクがいっぱいです: " + full);
  EXPECT_TRUE(FileExists(kFullDevice));
  // The lines traced before the failure are kept.
  EXPECT_FALSE(TraceLines().empty());
  EXPECT_EQ(FailureOf(Base("big"), DxfPath()), "");
}

TEST_F(ConversionFailure, ZThatIsNoNumberStopsTheRunWhereItWouldBeWritten) {
  // Record 0 is sound; record 1 carries the elevation and vertex Z below.
  const double nan = std::nan("");
  const struct {
    int shapeType;
    bool nullShape;
    double elevation, vertexZ;
    bool zFromGeometry;
    const char* failingFile;  // nullptr: the run converts
  } cases[] = {
      {SHPT_POINTZ, false, nan, 0, false, ".dbf"},
      {SHPT_ARCZ, false, HUGE_VAL, 0, false, ".dbf"},
      {SHPT_POLYGONM, false, -HUGE_VAL, 0, false, ".dbf"},
      {SHPT_POINT, false, nan, 0, false, nullptr},  // a point without Z writes 0
      {SHPT_POINTZ, true, nan, 0, false, nullptr},  // a null shape writes no vertex
      {SHPT_ARCZ, false, 1, nan, true, ".shp"},
      {SHPT_ARCZ, false, 1, nan, false, nullptr},  // the elevation is written instead
      {SHPT_ARCZ, false, nan, 1, true, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = Base("z" + std::to_string(n++));
    {
      ShapefileBuilder shp(base, c.shapeType);
      const int elev = shp.AddField("ELEV", FTDouble, 10, 2);
      shp.AddShape({0}, {{0, 0}, {1, 1}});
      if (c.nullShape) {
        shp.AddNull();
      } else {
        shp.AddShape({0}, {{2, 2, 1}, {3, 3, c.vertexZ}});
      }
      shp.SetDouble(0, elev, 1);
      shp.SetDouble(1, elev, c.elevation);
    }
    std::filesystem::remove(DxfPath());
    ConversionOptions options = Options(base);
    options.zFromGeometry = c.zFromGeometry;
    const std::string expected =
        c.failingFile != nullptr ? "レコード 2 の座標が数ではありません: " + base + c.failingFile
                                 : "";
    EXPECT_EQ(FailureOf(options), expected) << "case " << n;
    EXPECT_EQ(FileExists(DxfPath()), expected.empty()) << "case " << n;
    EXPECT_EQ(TraceLines().size(), expected.empty() ? 2u : 1u) << "case " << n;
  }
}

// An elevation's text beyond a double's range reads as infinite, which no
// drawing can hold, as "inf" does; one below it reads as 0.
TEST_F(ConversionFailure, ElevationTextBeyondADoubleIsNoNumber) {
  const struct {
    const char* text;
    bool fails;
  } cases[] = {{"1e999", true}, {"-1e999", true}, {"1e-999", false}, {"inf", true}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = Base("e" + std::to_string(n++));
    {
      ShapefileBuilder shp(base, SHPT_POINTZ);
      const int elev = shp.AddField("ELEV", FTDouble, 10, 2);
      shp.AddPoint(1, 2);
      shp.SetRaw(0, elev, c.text);
    }
    const std::string expected =
        c.fails ? "レコード 1 の座標が数ではありません: " + base + ".dbf" : "";
    EXPECT_EQ(FailureOf(Options(base)), expected) << c.text;
  }
}

TEST_F(ConversionFailure, RecordThatFailsAmidTheRecordsLeavesThePreviousDrawing) {
  // Records of 100 vertices, formatted in batches of a few hundred: the
  // failing record comes first, first of a later batch, amid one, and last.
  constexpr int kRecords = 1200;
  std::vector<Vertex> line;
  for (int v = 0; v < 100; ++v) line.push_back({v * 0.5, 1.25});
  const auto make = [&](const std::string& base, int failing) {
    ShapefileBuilder shp(base, SHPT_ARC);
    shp.AddField("NAME", FTString, 8);
    for (int r = 0; r < kRecords; ++r) {
      std::vector<Vertex> vertices = line;
      if (r == failing) vertices[50].x = std::nan("");
      shp.AddShape({0}, vertices);
    }
  };
  ExpectEachFailureLeavesThePreviousDrawing(make, kRecords, {0, 163, 1000, kRecords - 1});
}

// The same for points, which go into batches as runs of records: the failing
// point comes first, first of the second batch, amid a run, and last. Its X
// is made NaN (the last one's Y infinite) in the file afterwards, so that
// the header's extents stay numbers.
TEST_F(ConversionFailure, PointThatFailsAmidARunLeavesThePreviousDrawing) {
  constexpr int kRecords = 9000;
  const auto make = [](const std::string& base, int failing) {
    {
      ShapefileBuilder shp(base, SHPT_POINT);
      shp.AddField("CODE", FTInteger, 6);
      for (int r = 0; r < kRecords; ++r) shp.SetInt(shp.AddPoint(r * 0.5, 1.25), 0, r % 7);
    }
    if (failing < 0) return;
    // A point record: an 8-byte header, the shape type, X and Y, each
    // little-endian.
    std::string shp = ReadFile(base + ".shp");
    const std::size_t record = 100 + 28 * static_cast<std::size_t>(failing);
    if (failing == kRecords - 1) {
      shp.replace(record + 20, 8, std::string("\x00\x00\x00\x00\x00\x00\xF0\x7F", 8));
    } else {
      shp.replace(record + 12, 8, std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8));
    }
    WriteFile(base + ".shp", shp);
  };
  ExpectEachFailureLeavesThePreviousDrawing(make, kRecords, {0, 4096, 5000, kRecords - 1}, "CODE");
}

TEST_F(ConversionFailure, DefaultTraceFileLivesInTheCacheFolder) {
  const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", dir_ / "cache");
  ConversionOptions options = Options(Base());
  options.traceFilePath.clear();
  ConvertShapefile(options, log_);
  EXPECT_EQ(CrLfLines(ReadFile(dir_ / "cache/dravik/test.txt")).size(), 3u);
  // A cache "folder" that is a file cannot hold the trace file; the message
  // names the folder, not the drawing, and the drawing made before stays.
  const std::string drawing = ReadFile(DxfPath());
  test::WriteFile(dir_ / "cachefile", "");
  cache.Set(dir_ / "cachefile");
  EXPECT_EQ(FailureOf(options), "不正なファイル名です: " + dir_ / "cachefile/dravik");
  EXPECT_EQ(ReadFile(DxfPath()), drawing);
}

}  // namespace
}  // namespace dravik::test
