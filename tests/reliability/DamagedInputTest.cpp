// Damaged shapefiles, each made from one good file by a single edit: the run
// either writes a complete drawing or stops with its specific error, and in
// both cases leaves its input untouched and no file open (RunGuard). The
// sanitizer build adds: no out-of-bounds access, no leak.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "convert/ConversionError.h"
#include "convert/run/ConvertShapefile.h"

#include "tests/reliability/RunGuard.h"
#include "tests/support/CaseName.h"
#include "tests/support/ExpectedDxf.h"
#include "tests/support/FileDamage.h"
#include "tests/support/FormatThreads.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

// Where the good file keeps what the cases damage. The .shp holds two polygon
// records: record 0 with parts at 0 and 4 of 8 vertices, record 1 with one
// part of 4 vertices. The .dbf holds NAME C(8) and ELEV N(10,2).
constexpr long kShpRecord0 = 100;  // record header: number, content length
constexpr long kShpRecord0Type = 108;
constexpr long kShpRecord0Parts = 144;
constexpr long kShpRecord0Vertices = 148;
constexpr long kShpRecord0Starts = 152;
constexpr long kShpRecord1 = 288;
constexpr long kShpRecord1Vertices = 344;  // X, Y of each vertex
constexpr long kShpBoundsMinX = 36;
constexpr long kShpBoundsMaxY = 60;
constexpr long kShpSize = 408;
constexpr long kShxEntry1 = 108;       // offset, content length (16-bit words)
constexpr long kShpRecord0Words = 90;  // record 0's content length
constexpr long kDbfRowCount = 4;
constexpr long kDbfHeaderLength = 8;
constexpr long kDbfRowLength = 10;
constexpr long kDbfTerminator = 96;
constexpr long kDbfSize = 136;  // header 97, two rows of 19, end marker

struct Files {
  std::string shp, shx, dbf;
};

std::string Cpg(const Files& f) {
  return f.dbf.substr(0, f.dbf.size() - 4) + ".cpg";
}

void MakeGoodShapefile(const std::string& base) {
  ShapefileBuilder b(base, SHPT_POLYGON);
  const int name = b.AddField("NAME", FTString, 8);
  const int elev = b.AddField("ELEV", FTDouble, 10, 2);
  b.AddShape({0, 4}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}});
  b.AddShape({0}, {{2, 2}, {2, 3}, {3, 3}, {2, 2}});
  for (int row = 0; row < 2; ++row) {
    b.SetString(row, name, "ROAD" + std::to_string(row));
    b.SetDouble(row, elev, 10 + row);
  }
}

// The outcome a case settles on: the number of records converted into a
// complete drawing, or the error. An error naming a file ends with its
// extension; the test puts the base path in front of it.
struct Outcome {
  int records = -1;
  std::string message;
  std::string file;
};
Outcome Completes(int records) {
  return {records, "", ""};
}
Outcome Fails(const std::string& message, const std::string& file = "") {
  return {-1, message, file};
}

const std::string kCannotOpenShp = "シェープファイルを開けません: ";
const std::string kCannotOpenDbf = "属性テーブルを開けません: ";
// A folder in a file's place is named as what it is.
const std::string kIsAFolder = "ファイルではなくフォルダです: ";
const std::string kDamaged = "シェープファイルが壊れています: ";
const std::string kDamagedTable = "属性テーブルが壊れています: ";
// Doubles as the file holds them: little-endian.
const std::string kNaN("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8);
const std::string kPlusInf("\x00\x00\x00\x00\x00\x00\xF0\x7F", 8);
// The record of index `record`, counted from 1 as a person reads it.
std::string NotANumber(int record) {
  return "レコード " + std::to_string(record + 1) + " の座標が数ではありません: ";
}
std::string NotAsciiCompatible(const std::string& encoding) {
  return "属性テーブルの文字コード " + encoding + " は ASCII と互換でないため使えません: ";
}
std::string CannotRead(int record) {
  return "レコード " + std::to_string(record + 1) + " を読み込めません: ";
}

struct DamageCase {
  const char* name;
  std::function<void(const Files&)> damage;
  Outcome outcome;
};

const DamageCase kCases[] = {
    {"intact", [](const Files&) {}, Completes(2)},

    // The main file.
    {"shp shorter than its header", [](const Files& f) { TruncateFile(f.shp, 60); },
     Fails(kCannotOpenShp, ".shp")},
    {"shp empty", [](const Files& f) { TruncateFile(f.shp, 0); }, Fails(kCannotOpenShp, ".shp")},
    {"shp wrong file code", [](const Files& f) { PatchFile(f.shp, 0, BigEndian32(0x12345678)); },
     Completes(2)},
    {"shp unknown shape type in header",
     [](const Files& f) { PatchFile(f.shp, 32, LittleEndian32(99)); }, Completes(2)},
    {"shp unknown shape type in a record",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Type, LittleEndian32(99)); }, Completes(2)},
    {"shp header file length lies",
     [](const Files& f) { PatchFile(f.shp, 24, BigEndian32(0x7FFFFFFF)); }, Completes(2)},
    {"shp record number wrong",
     [](const Files& f) { PatchFile(f.shp, kShpRecord1, BigEndian32(77)); }, Completes(2)},
    {"shp cut inside the last record", [](const Files& f) { TruncateFile(f.shp, kShpSize - 20); },
     Fails(CannotRead(1), ".shp")},
    {"shp record header length lies",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0 + 4, BigEndian32(1000)); }, Completes(2)},
    {"negative part count",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Parts, LittleEndian32(0xFFFFFFFF)); },
     Fails(CannotRead(0), ".shp")},
    {"absurd part count",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Parts, LittleEndian32(0x7FFFFFFF)); },
     Fails(CannotRead(0), ".shp")},
    {"part count past the record",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Parts, LittleEndian32(1000000)); },
     Fails(CannotRead(0), ".shp")},
    {"negative vertex count",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Vertices, LittleEndian32(0x80000000)); },
     Fails(CannotRead(0), ".shp")},
    {"absurd vertex count",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Vertices, LittleEndian32(0x7FFFFFFF)); },
     Fails(CannotRead(0), ".shp")},
    {"one vertex more than the record holds",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Vertices, LittleEndian32(9)); },
     Fails(CannotRead(0), ".shp")},
    {"fewer vertices than the record holds",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Vertices, LittleEndian32(6)); },
     Completes(2)},
    {"part starts out of order",
     [](const Files& f) {
       PatchFile(f.shp, kShpRecord0Starts, LittleEndian32(4) + LittleEndian32(0));
     },
     Fails(CannotRead(0), ".shp")},
    {"part start beyond the vertex count",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Starts + 4, LittleEndian32(8)); },
     Fails(CannotRead(0), ".shp")},
    {"negative part start",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Starts, LittleEndian32(0xFFFFFFFF)); },
     Fails(CannotRead(0), ".shp")},
    {"no part table", [](const Files& f) { PatchFile(f.shp, kShpRecord0Parts, LittleEndian32(0)); },
     Completes(2)},
    {"first part not at vertex 0",
     [](const Files& f) { PatchFile(f.shp, kShpRecord0Starts, LittleEndian32(2)); }, Completes(2)},
    {"shp is a folder", [](const Files& f) { ReplaceWithFolder(f.shp); },
     Fails(kIsAFolder, ".shp")},
    {"shp NaN X in a record",
     [](const Files& f) { PatchFile(f.shp, kShpRecord1Vertices + 16, kNaN); },
     Fails(NotANumber(1), ".shp")},
    {"shp infinite Y in a record",
     [](const Files& f) { PatchFile(f.shp, kShpRecord1Vertices + 40, kPlusInf); },
     Fails(NotANumber(1), ".shp")},
    {"shp NaN X minimum in the header",
     [](const Files& f) { PatchFile(f.shp, kShpBoundsMinX, kNaN); }, Fails(kDamaged, ".shp")},
    {"shp infinite Y maximum in the header",
     [](const Files& f) { PatchFile(f.shp, kShpBoundsMaxY, kPlusInf); }, Fails(kDamaged, ".shp")},

    // The index.
    {"shx missing", [](const Files& f) { std::filesystem::remove(f.shx); },
     Fails("インデックスファイル (.shx) が見つかりません: ", ".shx")},
    {"shx empty", [](const Files& f) { TruncateFile(f.shx, 0); }, Fails(kCannotOpenShp, ".shp")},
    {"shx is a folder", [](const Files& f) { ReplaceWithFolder(f.shx); },
     Fails(kIsAFolder, ".shx")},
    {"shx wrong file code", [](const Files& f) { PatchFile(f.shx, 0, BigEndian32(0x12345678)); },
     Fails(kCannotOpenShp, ".shp")},
    {"shx offset past the end of shp",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1, BigEndian32(0x10000000)); },
     Fails(CannotRead(1), ".shp")},
    {"shx offset beyond any file",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1, BigEndian32(0xFFFFFFFF)); },
     Fails(CannotRead(1), ".shp")},
    {"shx length past the end of shp",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(1000)); },
     Fails(CannotRead(1), ".shp")},
    {"shx length of many megabytes",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(0x3FFFFFF0)); },
     Fails(CannotRead(1), ".shp")},
    // Lengths about the largest that shapelib reads (0x3FFFFFFB words): past
    // it a record's size in bytes no longer fits its arithmetic.
    {"shx length at the largest read",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(0x3FFFFFFB)); },
     Fails(CannotRead(1), ".shp")},
    {"shx length just past the largest read",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(0x3FFFFFFC)); },
     Fails(CannotRead(1), ".shp")},
    {"shx length of 30 bits",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(0x3FFFFFFF)); },
     Fails(CannotRead(1), ".shp")},
    {"shx length of 31 bits",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(0x7FFFFFFF)); },
     Fails(CannotRead(1), ".shp")},
    {"shx length with the top bit",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(0xFFFFFFF0)); },
     Fails(CannotRead(1), ".shp")},
    {"shx offset and length both huge",
     [](const Files& f) {
       PatchFile(f.shx, kShxEntry1, BigEndian32(0x7FFFFFFF) + BigEndian32(0x3FFFFFFC));
     },
     Fails(CannotRead(1), ".shp")},
    {"shx length too short for the record",
     [](const Files& f) { PatchFile(f.shx, kShxEntry1 + 4, BigEndian32(10)); },
     Fails(CannotRead(1), ".shp")},
    {"shx header counts more entries than it holds",
     [](const Files& f) { PatchFile(f.shx, 24, BigEndian32(50 + 4 * 3)); },
     Fails(kDamaged, ".shx")},
    {"shx header counts millions of entries",
     [](const Files& f) { PatchFile(f.shx, 24, BigEndian32(0x7FFFFFFF)); },
     Fails(kDamaged, ".shx")},
    {"shx header counts fewer entries",
     [](const Files& f) { PatchFile(f.shx, 24, BigEndian32(50 + 4)); }, Completes(1)},
    {"shx cut inside its entries", [](const Files& f) { TruncateFile(f.shx, 112); },
     Fails(kDamaged, ".shx")},
    // Records that share bytes would let a small file make a drawing of any
    // size: together they would need more than the main file holds.
    {"shx entries pointing at one record",
     [](const Files& f) {
       PatchFile(f.shx, kShxEntry1, BigEndian32(kShpRecord0 / 2) + BigEndian32(kShpRecord0Words));
     },
     Fails(kDamaged, ".shx")},

    // The attribute table.
    {"dbf missing", [](const Files& f) { std::filesystem::remove(f.dbf); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf empty", [](const Files& f) { TruncateFile(f.dbf, 0); }, Fails(kCannotOpenDbf, ".dbf")},
    {"dbf is a folder", [](const Files& f) { ReplaceWithFolder(f.dbf); },
     Fails(kIsAFolder, ".dbf")},
    {"dbf fewer rows than shapes",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowCount, LittleEndian32(1)); }, Completes(2)},
    {"dbf no rows", [](const Files& f) { PatchFile(f.dbf, kDbfRowCount, LittleEndian32(0)); },
     Completes(2)},
    // shapelib would read the rows it cannot find as empty ones, silently.
    {"dbf row count past its end",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowCount, LittleEndian32(1000000)); },
     Fails(kDamagedTable, ".dbf")},
    {"dbf one row more than it holds",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowCount, LittleEndian32(3)); },
     Fails(kDamagedTable, ".dbf")},
    {"dbf negative row count",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowCount, LittleEndian32(0xFFFFFFFF)); },
     Fails(kDamagedTable, ".dbf")},
    {"dbf rows cut short", [](const Files& f) { TruncateFile(f.dbf, 120); },
     Fails(kDamagedTable, ".dbf")},
    {"dbf without its end marker", [](const Files& f) { TruncateFile(f.dbf, kDbfSize - 1); },
     Completes(2)},
    {"dbf row length longer than the rows",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowLength, LittleEndian16(200)); },
     Fails(kDamagedTable, ".dbf")},
    {"dbf row length one byte too long",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowLength, LittleEndian16(20)); },
     Fails(kDamagedTable, ".dbf")},
    {"dbf row length shorter than its fields",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowLength, LittleEndian16(3)); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf row length zero",
     [](const Files& f) { PatchFile(f.dbf, kDbfRowLength, LittleEndian16(0)); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf header longer than the file",
     [](const Files& f) { PatchFile(f.dbf, kDbfHeaderLength, LittleEndian16(32 * 50 + 1)); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf header counts one field",
     [](const Files& f) { PatchFile(f.dbf, kDbfHeaderLength, LittleEndian16(32 * 2 + 1)); },
     Completes(2)},
    {"dbf header counts no field",
     [](const Files& f) { PatchFile(f.dbf, kDbfHeaderLength, LittleEndian16(32)); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf header shorter than its fixed part",
     [](const Files& f) { PatchFile(f.dbf, kDbfHeaderLength, LittleEndian16(10)); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf header terminator is a line feed",
     [](const Files& f) { PatchFile(f.dbf, kDbfTerminator, "\x0A"); }, Completes(2)},
    {"dbf field width zero",
     [](const Files& f) { PatchFile(f.dbf, 32 + 16, std::string(1, '\0')); }, Completes(2)},
    {"dbf field wider than the row",
     [](const Files& f) { PatchFile(f.dbf, 32 + 16, std::string(1, '\xFF')); },
     Fails(kCannotOpenDbf, ".dbf")},
    {"dbf shorter than its header", [](const Files& f) { TruncateFile(f.dbf, 20); },
     Fails(kCannotOpenDbf, ".dbf")},
    // Layer names put ASCII beside the table's text: an encoding that spells
    // it otherwise cannot be the table's.
    {"cpg naming UTF-16", [](const Files& f) { WriteFile(Cpg(f), "UTF-16"); },
     Fails(NotAsciiCompatible("UTF-16"), ".dbf")},
    {"cpg naming UTF-32", [](const Files& f) { WriteFile(Cpg(f), "UTF-32LE"); },
     Fails(NotAsciiCompatible("UTF-32LE"), ".dbf")},
    {"cpg naming EBCDIC", [](const Files& f) { WriteFile(Cpg(f), "IBM037"); },
     Fails(NotAsciiCompatible("IBM037"), ".dbf")},
    // Nor one that shifts into other characters with ASCII's bytes.
    {"cpg naming ISO-2022-JP", [](const Files& f) { WriteFile(Cpg(f), "ISO-2022-JP"); },
     Fails(NotAsciiCompatible("ISO-2022-JP"), ".dbf")},
    {"cpg naming HZ", [](const Files& f) { WriteFile(Cpg(f), "HZ"); },
     Fails(NotAsciiCompatible("HZ"), ".dbf")},
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedInput : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedInput, SettlesOnItsOutcome) {
  const DamageCase& c = GetParam();
  TempDir dir;
  const std::string in = dir / "in";
  const std::string out = dir / "out";
  std::filesystem::create_directory(in);
  std::filesystem::create_directory(out);
  const std::string base = in + "/roads";
  MakeGoodShapefile(base);
  c.damage({base + ".shp", base + ".shx", base + ".dbf"});

  ConversionOptions options;
  options.shapefilePath = base + ".shp";
  options.dxfPath = out + "/roads.dxf";
  options.layerFieldText = "NAME";
  options.traceFilePath = out + "/trace.txt";
  const RunResult run = GuardedConvert(in, options);

  const Outcome& expected = c.outcome;
  if (expected.records >= 0) {
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(CrLfLines(ReadFile(out + "/trace.txt")).size(),
              static_cast<std::size_t>(expected.records));
  } else {
    EXPECT_EQ(run.error, expected.message + (expected.file.empty() ? "" : base + expected.file));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapefiles, DamagedInput, ::testing::ValuesIn(kCases), CaseName());

class QuietLog : public ConversionLog {
 public:
  void AppendLine(const std::string&) override {}
};

// A table cut while the run reads it: a row it can no longer read is a
// damaged table, never an empty value (a Z of 0, a numbered layer), both
// where the records' elevations are read and where their layers are.
TEST(DamagedWhileRead, TableCutDuringTheRunIsDamaged) {
  for (const bool layerField : {false, true}) {
    SCOPED_TRACE(layerField ? "layer field" : "elevation");
    TempDir dir;
    const std::string base = dir / "lines";
    constexpr int kRecords = 10000;  // rows beyond what a read ahead holds
    {
      ShapefileBuilder b(base, SHPT_ARCZ);
      const int name = b.AddField("NAME", FTString, 20);
      const int elev = b.AddField("ELEV", FTDouble, 10, 2);
      for (int r = 0; r < kRecords; ++r) {
        b.AddShape({0}, {{0, 0}, {1, double(r)}});
        b.SetString(r, name, "R" + std::to_string(r % 7));
        b.SetDouble(r, elev, 5);
      }
    }
    const std::string drawing = dir / "lines.dxf";
    ConversionOptions options;
    options.shapefilePath = base + ".shp";
    options.dxfPath = drawing;
    options.traceFilePath = dir / "trace.txt";
    if (layerField) options.layerFieldText = "NAME";
    // Cut to half at the first report, before the rows are read.
    options.progress = [&base, cut = false](const RunProgress&) mutable {
      if (std::exchange(cut, true)) return;
      TruncateFile(base + ".dbf", static_cast<long>(std::filesystem::file_size(base + ".dbf") / 2));
    };
    QuietLog log;
    std::string error;
    try {
      ConvertShapefile(WithTestFormatThreads(options), log);
    } catch (const EConversionError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, kDamagedTable + base + ".dbf");
    EXPECT_FALSE(FileExists(drawing));
  }
}

// A line record whose part count says it has no part table is read as a
// shape without parts: one polyline over all its vertices, closed by its
// SEQEND. Its vertices are read from where the part table was.
TEST(DamagedLineInput, RecordWithoutAPartTableIsOnePolyline) {
  TempDir dir;
  const std::string in = dir / "in";
  std::filesystem::create_directory(in);
  {
    ShapefileBuilder b(in + "/lines", SHPT_ARC);
    b.AddShape({0}, {{0, 0}, {1, 1}, {2, 2}});
    b.AddShape({0, 2}, {{3, 3}, {4, 4}, {5, 5}, {6, 6}});
  }
  // Same layout as the polygons above: record 0's part count at 144.
  PatchFile(in + "/lines.shp", kShpRecord0Parts, LittleEndian32(0));

  ConversionOptions options;
  options.shapefilePath = in + "/lines.shp";
  options.dxfPath = dir / "lines.dxf";
  options.traceFilePath = dir / "trace.txt";
  const RunResult run = GuardedConvert(in, options);

  ASSERT_EQ(run.error, "");
  EXPECT_EQ(
      CrLfLines(ReadFile(options.traceFilePath)),
      (Lines{"recNum=0 nVertices=3 nParts=0 Start=-1", "recNum=1 nVertices=4 nParts=2 Start=2"}));
  EXPECT_EQ(Signature(EntityLinesOf(run.dxfLines)),
            "POLYLINE VERTEX VERTEX VERTEX SEQEND "
            "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX VERTEX SEQEND");
}

}  // namespace
}  // namespace dravik::test
