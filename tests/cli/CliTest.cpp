#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/ConvertCommand.h"
#include "convert/run/EncodingDoubt.h"
#include "tests/support/Cs2cs.h"
#include "tests/support/GeoFixtures.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/UntouchedFile.h"

namespace dravik::test {
namespace {

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

class DravikConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    ShapefileBuilder shp(dir_ / "roads", SHPT_POINT);
    int name = shp.AddField("NAME", FTString, 8);
    shp.AddPoint(1000.5, 2);
    shp.SetString(0, name, "A");
  }

  // Runs the converter with `arguments` (already quoted for the shell).
  Result Run(const std::string& arguments, const std::string& environment = "",
             const std::string& program = DRAVIK_CONVERT) {
    const std::string command = "env XDG_CACHE_HOME='" + dir_.Path() + "/cache' " + environment +
                                " '" + program + "' " + arguments + " >'" + (dir_ / "out") +
                                "' 2>'" + (dir_ / "err") + "' </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ / "out"),
            ReadFile(dir_ / "err")};
  }

  std::string Quoted(const std::string& name) const { return "'" + (dir_ / name) + "'"; }

  TempDir dir_;
};

TEST_F(DravikConvert, PrintsTheLogAndExitsZero) {
  Result r = Run("--layer-field NAME --max-elements ' 1' " + Quoted("roads.shp") + " " +
                 Quoted("roads.txt"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "最小：       1000.50000           2.00000           0.00000           0.00000\n"
            "最大：       1000.50000           2.00000           0.00000           0.00000\n"
            "オブジェクト数： 1\n"
            "タイプ：Point\n"
            "proceeding with field NAME for LayerNames\n"
            "0：NAME\n"
            "proceeding with id = 0, elevation = -1\n");
  EXPECT_TRUE(FileExists(dir_ / "roads.dxf"));
  EXPECT_TRUE(FileExists(dir_ / "cache/dravik/test.txt"));
}

TEST_F(DravikConvert, LogNumbersFollowTheUsersLocale) {
  Result r = Run(Quoted("roads") + " " + Quoted("roads"), "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "最小：       1000,50000           2,00000           0,00000           0,00000");
  // The drawing keeps its full stop.
  EXPECT_NE(ReadFile(dir_ / "roads.dxf").find("      1000.50000\r\n"), std::string::npos);
}

TEST_F(DravikConvert, FailureGoesToStandardErrorWithExitOne) {
  Result r = Run(Quoted("missing.shp") + " " + Quoted("out.dxf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "dravik-convert: シェープファイルを開けません: " + (dir_ / "missing.shp") + "\n");
  EXPECT_FALSE(FileExists(dir_ / "out.dxf"));
}

TEST_F(DravikConvert, FailureMessageNamesTheFile) {
  Result r = Run(Quoted("roads") + " " + Quoted("no/such/out.dxf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "dravik-convert: 不正なファイル名です: " + (dir_ / "no/such/out.dxf") + "\n");
}

// Runs the converter on `shapefile` and `dxf` in a child process that
// holds standard output `out` (its own error output going to `err`) and no
// other file, after `inChild`; gives its wait status.
int RunInChild(const std::string& shapefile, const std::string& dxf, const std::string& cache,
               int out, const std::string& err, const std::function<void()>& inChild = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errFd, STDERR_FILENO);
    ::close_range(3, ~0U, 0);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    if (inChild) inChild();
    ::execl(DRAVIK_CONVERT, DRAVIK_CONVERT, "--layer-field", "NAME", shapefile.c_str(), dxf.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

// The sanitizers' runtime opens files of its own while it checks and reports,
// so a process with only a handful of handles fails inside it, not in ours.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

TEST_F(DravikConvert, ShortageOfFileHandlesIsNamedAsTheCause) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer runtime needs file handles of its own";
  const std::string drawing = dir_ / "roads.dxf";
  const int log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(RunInChild(dir_ / "roads.shp", drawing, dir_ / "cache", log, dir_ / "err"), 0);
  const std::string before = ReadFile(drawing);
  // Each limit lets a fresh process get a step further: the input, the
  // drawing, the trace file, the code page converter.
  int failures = 0;
  for (rlim_t limit = 4; limit <= 16; ++limit) {
    const int status =
        RunInChild(dir_ / "roads.shp", drawing, dir_ / "cache", log, dir_ / "err", [limit] {
          const rlimit few{limit, limit};
          ::setrlimit(RLIMIT_NOFILE, &few);
        });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++failures;
    const std::string err = ReadFile(dir_ / "err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << limit << ": " << err;
    EXPECT_EQ(err.rfind("dravik-convert: オープンしたファイルが多すぎます", 0), 0u)
        << limit << " handles: " << err;
    EXPECT_EQ(ReadFile(drawing), before) << limit;
  }
  ::close(log);
  EXPECT_GT(failures, 0);
}

TEST_F(DravikConvert, ReaderThatGoesAwayStopsOnlyTheLog) {
  // Enough records that the run outlasts a reader that takes one line.
  {
    ShapefileBuilder shp(dir_ / "many", SHPT_ARC);
    shp.AddField("NAME", FTString, 8);
    for (int i = 0; i < 20000; ++i) shp.AddShape({0}, {{0, 0}, {1, 1}, {2, 0}});
  }
  auto expectCompleteDrawing = [this](const std::string& when) {
    const std::vector<std::string> lines = CrLfLines(ReadFile(dir_ / "many.dxf"));
    ASSERT_GE(lines.size(), 2u) << when;
    EXPECT_EQ(lines.back(), "EOF") << when;
    std::filesystem::remove(dir_ / "many.dxf");
  };
  const ScopedSignalHandler pipeSignal(SIGPIPE, SIG_DFL);  // as a shell starts it

  // A reader gone before the first line: every line of the log meets a
  // closed pipe.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  const int status =
      RunInChild(dir_ / "many.shp", dir_ / "many.dxf", dir_ / "cache", pipeEnds[1], dir_ / "err");
  ::close(pipeEnds[1]);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectCompleteDrawing("closed pipe");

  // As a user types it.
  const std::string command = "bash -c \"set -o pipefail; XDG_CACHE_HOME='" + (dir_ / "cache") +
                              "' '" + DRAVIK_CONVERT + "' " + Quoted("many.shp") + " " +
                              Quoted("many.dxf") + " | head -1 >/dev/null\"";
  EXPECT_EQ(std::system(command.c_str()), 0);
  expectCompleteDrawing("head -1");
}

TEST_F(DravikConvert, MaxElementsThatIsNoNumberIsAUsageError) {
  for (const char* text : {"abc", "3 ", "2147483648", "0x"}) {
    Result r =
        Run(std::string("--max-elements '") + text + "' " + Quoted("roads") + " " + Quoted("out"));
    EXPECT_EQ(r.exitCode, 2) << text;
    EXPECT_NE(r.err.find("--max-elements"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir_ / "out.dxf")) << text;
  }
  // Blank is no limit, and the run's own integer rules hold for the rest.
  for (const char* text : {"", " ", " 1", "$1", "0x1"}) {
    Result r =
        Run(std::string("--max-elements '") + text + "' " + Quoted("roads") + " " + Quoted("out"));
    EXPECT_EQ(r.exitCode, 0) << text << ": " << r.err;
  }
}

// Each input that would waste a run, or surprise, is refused before anything
// is created, or goes on with a warning; the message names the cause.
TEST_F(DravikConvert, InputsAreRefusedOrWarnedOfBeforeTheRun) {
  for (const char* ext : {".shp", ".dbf"}) {
    WriteFile(dir_ / ("noindex" + std::string(ext)), ReadFile(dir_ / ("roads" + std::string(ext))));
  }
  {
    ShapefileBuilder tokyo(dir_ / "tokyo", SHPT_POINT);
    tokyo.AddPoint(139.7671, 35.6812);
  }
  {
    ShapefileBuilder dated(dir_ / "dated", SHPT_POINTZ);
    dated.AddNativeField("DAY", 'D', 8);
    dated.SetString(dated.AddPoint(1, 2), 0, "20240131");
  }
  const std::string roads = Quoted("roads") + " " + Quoted("out");
  const std::string noIndex = Quoted("noindex") + " " + Quoted("out");
  const std::string table = dir_ / "roads.dbf";
  const struct {
    std::string arguments;
    int exitCode;
    std::string err;  // the whole of standard error
  } cases[] = {
      {"--max-elements abc " + roads, 2, "dravik-convert: --max-elements: not a number: \"abc\"\n"},
      {"--max-elements -1 " + roads, 2,
       "dravik-convert: --max-elements: not a number from 0 up: \"-1\"\n"},
      {"--max-elements '$FFFFFFFF' " + roads, 2,
       "dravik-convert: --max-elements: not a number from 0 up: \"$FFFFFFFF\"\n"},
      {"--max-elements ０ " + roads, 0,
       "dravik-convert: warning: --max-elements 0 converts no record\n"},
      {"--max-elements '０ｘ１０' " + roads, 0, ""},
      {"--layer-field 書籍 " + roads, 2,
       "dravik-convert: --layer-field: no attribute field \"書籍\" in " + table +
           "; its fields: NAME\n"},
      {"--layer-field 'NAME ' " + roads, 2,
       "dravik-convert: --layer-field: no attribute field \"NAME \" in " + table +
           "; its fields: NAME\n"},
      {"--elevation-field ELEV " + roads, 2,
       "dravik-convert: --elevation-field: no attribute field \"ELEV\" in " + table +
           "; its fields: NAME\n"},
      {"--label-field 書籍 " + roads, 2,
       "dravik-convert: --label-field: no attribute field \"書籍\" in " + table +
           "; its fields: NAME\n"},
      {"--layer-field NAME --elevation-field NAME " + roads, 0, ""},
      // A date gives no elevation: the run would make every Z 0.
      {"--elevation-field DAY " + Quoted("dated") + " " + Quoted("out"), 2,
       "dravik-convert: --elevation-field: attribute field \"DAY\" is a date, logical or memo "
       "field, which gives no elevation, in " +
           dir_ / "dated.dbf" + "; its fields: DAY\n"},
      {noIndex, 1,
       "dravik-convert: インデックスファイル (.shx) が見つかりません: " + dir_ / "noindex.shx" +
           " (--restore-index converts it with an index rebuilt from the .shp)\n"},
      {"--restore-index " + noIndex, 0, ""},
      {"--to-crs foo --from-crs EPSG:6668 " + roads, 2,
       "dravik-convert: 変換先の座標系が分かりません: foo"},
      {"--to-crs 'JGD2011 / Japan Plane Rectangular CS IX' --from-crs EPSG:6668 " +
           Quoted("tokyo") + " " + Quoted("out"),
       0, ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ / "out.dxf");
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
    if (c.err.find('\n') != std::string::npos) {
      EXPECT_EQ(r.err.substr(0, r.err.find("Run dravik-convert --help")), c.err) << c.arguments;
    } else {
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.arguments << ": " << r.err;
    }
    EXPECT_EQ(FileExists(dir_ / "out.dxf"), c.exitCode == 0) << c.arguments;
  }
  EXPECT_FALSE(FileExists(dir_ / "noindex.shx"));
  // In Japanese, with the fields of the table as it spells them.
  const Result r = Run("--layer-field 書籍 " + roads, "LC_ALL=ja_JP.UTF-8");
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "dravik-convert: --layer-field: 属性フィールド \"書籍\" がありません (" + table +
                " のフィールド: NAME)");
}

// A table that declares no encoding and holds UTF-8: the warning goes to
// standard error, --quiet or not, and the drawing is written.
TEST_F(DravikConvert, EncodingDoubtIsAWarningOnStandardError) {
  {
    ShapefileBuilder shp(dir_ / "utf8", SHPT_POINT, "LDID/0");
    const int name = shp.AddField("NAME", FTString, 20);
    shp.AddPoint(1000, 2000);
    shp.SetString(0, name, "東京都");
  }
  for (const char* quiet : {"", "--quiet "}) {
    const Result r =
        Run(quiet + std::string("--layer-field NAME ") + Quoted("utf8") + " " + Quoted("utf8"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "dravik-convert: " + EncodingDoubtWarning("UTF-8") + "\n");
    EXPECT_EQ(r.out.find("警告"), std::string::npos);
  }
  EXPECT_TRUE(FileExists(dir_ / "utf8.dxf"));
}

// The table below declares UTF-8; --encoding overrides it.
TEST_F(DravikConvert, EncodingWinsOverWhatTheTableDeclares) {
  {
    ShapefileBuilder shp(dir_ / "latin", SHPT_POINT, "UTF-8");
    int name = shp.AddField("NAME", FTString, 8);
    shp.AddPoint(1, 2);
    shp.SetString(0, name, "caf\xE9");
  }
  Result r = Run("--encoding 1252 --layer-field NAME " + Quoted("latin") + " " + Quoted("latin"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\n文字コード：1252\n"), std::string::npos) << r.out;
  const std::string dxf = ReadFile(dir_ / "latin.dxf");
  EXPECT_NE(dxf.find("$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n"), std::string::npos);
  EXPECT_NE(dxf.find("  8\r\nlvl_caf\xE9\r\n"), std::string::npos);
}

// A drawing's scale and circle radius are finite numbers above 0; a layer
// colour mode is one of two words.
TEST_F(DravikConvert, DrawingOptionsOutOfRangeAreUsageErrors) {
  for (const std::string option :
       {"--scale 0", "--scale -1", "--scale inf", "--scale nan", "--scale 1e400", "--scale 2x",
        "--scale ''", "--point-circles 0", "--point-circles -0.5", "--layer-colors rainbow"}) {
    const Result r = Run(option + " " + Quoted("roads") + " " + Quoted("out.dxf"));
    EXPECT_EQ(r.exitCode, 2) << option;
    EXPECT_NE(r.err.find(option.substr(0, option.find(' '))), std::string::npos) << r.err;
  }
  EXPECT_FALSE(FileExists(dir_ / "out.dxf"));
  const Result scaled = Run("--scale 1e3 --point-circles 0.5 --layer-colors none " +
                            Quoted("roads") + " " + Quoted("out.dxf"));
  EXPECT_EQ(scaled.exitCode, 0) << scaled.err;
}

TEST_F(DravikConvert, UnknownEncodingIsAUsageErrorNamingAcceptedOnes) {
  Result r = Run("--encoding Klingon " + Quoted("roads") + " " + Quoted("out"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Klingon"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("UTF-8, CP1252"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(dir_ / "out.dxf"));
}

TEST_F(DravikConvert, UsageErrorsExitTwoAndHelpExitsZero) {
  EXPECT_EQ(Run("").exitCode, 2);
  EXPECT_EQ(Run(Quoted("roads")).exitCode, 2);
  EXPECT_EQ(Run("--no-such-option a b").exitCode, 2);
  Result help = Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--layer-field"), std::string::npos);
  Result version = Run("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("dravik-convert ", 0), 0u);
}

// Whatever escapes the conversion, not only its own errors, ends the command
// with a message and exit code 1.
TEST_F(DravikConvert, OutputDirConvertsEveryShapefileAndGoesOnPastFailures) {
  ASSERT_EQ(::mkdir((dir_ / "drawings").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ / "damaged").c_str(), 0700), 0);
  for (const char* part : {"damaged/lakes.shp", "damaged/lakes.shx", "damaged/lakes.dbf"}) {
    WriteFile(dir_ / part, "not a shapefile");
  }
  ASSERT_EQ(Run(Quoted("roads") + " " + Quoted("single")).exitCode, 0);

  Result r = Run("--output-dir " + Quoted("drawings") + " " + Quoted("damaged/lakes.shp") + " " +
                 Quoted("roads.shp") + " " + Quoted("missing.shp"));
  EXPECT_EQ(r.exitCode, 1);
  // Each failure on a line of its own, naming its shapefile; the good one converted.
  const std::string lakes = dir_ / "damaged/lakes.shp";
  const std::string missing = dir_ / "missing.shp";
  EXPECT_EQ(r.err.find("dravik-convert: " + lakes + ": "), 0u) << r.err;
  EXPECT_NE(r.err.find("\ndravik-convert: " + missing +
                       ": シェープファイルを開けません: " + missing + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "drawings/roads.dxf"), ReadFile(dir_ / "single.dxf"));
  EXPECT_FALSE(FileExists(dir_ / "drawings/lakes.dxf"));
  EXPECT_FALSE(FileExists(dir_ / "drawings/missing.dxf"));
  // The log of each shapefile under its name.
  EXPECT_NE(r.out.find("\n\n==> " + dir_ / "roads.shp" + " <==\n最小："), std::string::npos)
      << r.out;

  // All good: exit 0; --quiet keeps the log back, not the errors.
  r = Run("--quiet --output-dir " + Quoted("drawings/") + " " + Quoted("roads"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST_F(DravikConvert, OutputDirRefusesTwoShapefilesOfOneNameBeforeConvertingAny) {
  ASSERT_EQ(::mkdir((dir_ / "drawings").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ / "other").c_str(), 0700), 0);
  for (const char* part : {"other/roads.shp", "other/roads.shx", "other/roads.dbf"}) {
    WriteFile(dir_ / part, ReadFile(dir_ / (std::string(part).substr(6))));
  }
  const struct {
    std::string arguments;
    std::string second;
  } cases[] = {
      {Quoted("roads.shp") + " " + Quoted("other/roads.shp"), dir_ / "other/roads.shp"},
      {Quoted("roads.shp") + " " + Quoted("roads.dbf"), dir_ / "roads.dbf"},  // one shapefile twice
  };
  for (const auto& c : cases) {
    Result r = Run("--output-dir " + Quoted("drawings") + " " + c.arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("dravik-convert: --output-dir: would write the same drawing: " +
                              dir_ / "roads.shp" + ", " + c.second + " -> " +
                              dir_ / "drawings/roads.dxf\n",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists(dir_ / "drawings/roads.dxf"));
  }
  // A folder that is not there, and a path that names no file.
  EXPECT_EQ(Run("--output-dir " + Quoted("nowhere") + " " + Quoted("roads")).exitCode, 2);
  EXPECT_EQ(Run("--output-dir " + Quoted("drawings") + " " + Quoted("nothing/")).exitCode, 2);
  EXPECT_EQ(Run("--output-dir " + Quoted("drawings")).exitCode, 2);
}

TEST_F(DravikConvert, OutputDirTakesTheShapefilesOfAFolderInNameOrder) {
  for (const char* folder : {"drawings", "data", "data/sub", "empty"}) {
    ASSERT_EQ(::mkdir((dir_ / folder).c_str(), 0700), 0);
  }
  const std::pair<const char*, const char*> copies[] = {
      {"data/b", ".shp"}, {"data/b", ".shx"},     {"data/b", ".dbf"},     {"data/a", ".shp"},
      {"data/a", ".shx"}, {"data/a", ".dbf"},     {"data/C", ".SHP"},     {"data/C", ".SHX"},
      {"data/C", ".DBF"}, {"data/sub/d", ".shp"}, {"data/sub/d", ".shx"}, {"data/sub/d", ".dbf"}};
  for (const auto& [base, ext] : copies) {
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    WriteFile(dir_ / (base + std::string(ext)), ReadFile(dir_ / ("roads" + lower)));
  }
  WriteFile(dir_ / "data/notes.txt", "not a shapefile");
  const Result r = Run("--output-dir " + Quoted("drawings") + " " + Quoted("data"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> converted;
  for (std::size_t at = r.out.find("==> "); at != std::string::npos;
       at = r.out.find("==> ", at + 1)) {
    converted.push_back(r.out.substr(at + 4, r.out.find(" <==", at) - at - 4));
  }
  EXPECT_EQ(converted, (std::vector<std::string>{dir_ / "data/C.SHP", dir_ / "data/a.shp",
                                                 dir_ / "data/b.shp"}));
  for (const char* drawing : {"drawings/a.dxf", "drawings/b.dxf", "drawings/C.dxf"}) {
    EXPECT_TRUE(FileExists(dir_ / drawing)) << drawing;
  }
  EXPECT_FALSE(FileExists(dir_ / "drawings/d.dxf"));
  const Result none = Run("--output-dir " + Quoted("drawings") + " " + Quoted("empty"));
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err.rfind("dravik-convert: SHAPEFILE: holds no .shp file: " + dir_ / "empty\n", 0),
            0u)
      << none.err;
}

// On a terminal the bar shows once a run lasts; --quiet keeps it back unless
// --progress asks for it.
TEST(ConvertCommand, QuietHidesTheProgressBarUnlessAskedFor) {
  const ConvertFunction slowRun = [](const ConversionOptions& options, ConversionLog&) {
    options.progress({0, 10, 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    options.progress({5, 10, 1000});
    options.progress({10, 10, 2000});
  };
  CommandConsole console;
  console.errIsTerminal = true;
  console.errColumns = [] { return std::size_t{80}; };
  for (const bool progress : {false, true}) {
    std::vector<const char*> argv = {"dravik-convert", "--quiet", "a.shp", "b.dxf"};
    if (progress) argv.insert(argv.begin() + 1, "--progress");
    std::ostringstream out, err;
    EXPECT_EQ(
        RunConvertCommand(static_cast<int>(argv.size()), argv.data(), out, err, slowRun, console),
        0);
    EXPECT_EQ(err.str().find("records") != std::string::npos, progress) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

// Drawings are told apart by what they are in the output folder, not by
// their names: there a link makes two names one file (as a folder that
// ignores letter case, on exFAT, makes roads.dxf and ROADS.dxf one).
TEST_F(DravikConvert, OutputDirRefusesTwoDrawingsThatAreOneFile) {
  ASSERT_EQ(::mkdir((dir_ / "drawings").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ / "other").c_str(), 0700), 0);
  for (const char* extension : {".shp", ".shx", ".dbf"}) {
    WriteFile(dir_ / (std::string("other/alias") + extension),
              ReadFile(dir_ / (std::string("roads") + extension)));
  }
  ASSERT_EQ(::symlink("roads.dxf", (dir_ / "drawings/alias.dxf").c_str()), 0);
  Result r = Run("--output-dir " + Quoted("drawings") + " " + Quoted("roads.shp") + " " +
                 Quoted("other/alias.shp"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("dravik-convert: --output-dir: would write the same drawing: " +
                            dir_ / "roads.shp" + ", " + dir_ / "other/alias.shp" + " -> " +
                            dir_ / "drawings/roads.dxf = " + dir_ / "drawings/alias.dxf\n",
                        0),
            0u)
      << r.err;
  // The file made to ask the folder is gone again; the link stays.
  EXPECT_FALSE(FileExists(dir_ / "drawings/roads.dxf"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "drawings/alias.dxf"));
}

// Each drawing of a batch is checked against every file that any shapefile
// of the batch is read from, not only its own: a link in the output folder
// to another shapefile's table would have the first drawing replace it
// before the second shapefile is read.
TEST_F(DravikConvert, OutputDirRefusesADrawingThatIsAnotherShapefilesInput) {
  ASSERT_EQ(::mkdir((dir_ / "drawings").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ / "other").c_str(), 0700), 0);
  for (const char* extension : {".shp", ".shx", ".dbf"}) {
    WriteFile(dir_ / (std::string("other/lakes") + extension),
              ReadFile(dir_ / (std::string("roads") + extension)));
  }
  WriteFile(dir_ / "other/lakes.PRJ", "GEOGCS[\"GCS_JGD_2011\"]");
  for (const char* input : {"other/lakes.dbf", "other/lakes.PRJ", "other/lakes.shx"}) {
    std::filesystem::remove(dir_ / "drawings/roads.dxf");
    ASSERT_EQ(::symlink((dir_ / input).c_str(), (dir_ / "drawings/roads.dxf").c_str()), 0);
    const std::string before = ReadFile(dir_ / input);
    const Result r = Run("--output-dir " + Quoted("drawings") + " " + Quoted("roads.shp") + " " +
                         Quoted("other/lakes.shp"));
    EXPECT_EQ(r.exitCode, 2) << input;
    EXPECT_EQ(r.err.rfind("dravik-convert: --output-dir: would write a drawing over a file it "
                          "reads: " +
                              dir_ / "roads.shp" + " -> " + dir_ / "drawings/roads.dxf = " +
                              dir_ / input + " (" + dir_ / "other/lakes.shp" + ")\n",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(ReadFile(dir_ / input), before) << input;
    EXPECT_FALSE(FileExists(dir_ / "drawings/lakes.dxf")) << input;
  }
}

// A link to nothing in the output folder leads the drawing to where it
// points: to another drawing of the batch, both would be written there and
// one lost. Such a link counts as the file it points to.
TEST_F(DravikConvert, OutputDirRefusesALinkToNothingThatLeadsToAnotherDrawing) {
  ASSERT_EQ(::mkdir((dir_ / "drawings").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ / "other").c_str(), 0700), 0);
  for (const char* extension : {".shp", ".shx", ".dbf"}) {
    WriteFile(dir_ / (std::string("other/lakes") + extension),
              ReadFile(dir_ / (std::string("roads") + extension)));
  }
  ASSERT_EQ(::symlink("lakes.dxf", (dir_ / "drawings/roads.dxf").c_str()), 0);
  const Result r = Run("--output-dir " + Quoted("drawings") + " " + Quoted("roads.shp") + " " +
                       Quoted("other/lakes.shp"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("dravik-convert: --output-dir: would write the same drawing: " +
                            dir_ / "roads.shp" + ", " + dir_ / "other/lakes.shp" + " -> " +
                            dir_ / "drawings/roads.dxf = " + dir_ / "drawings/lakes.dxf\n",
                        0),
            0u)
      << r.err;
  // The file made where the link points is gone again; the link stays.
  EXPECT_FALSE(FileExists(dir_ / "drawings/lakes.dxf"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "drawings/roads.dxf"));
}

// /dev/stdout is written as it is named, whatever standard output is: a pipe
// gets the drawing, a file it was redirected into holds it, and nothing
// named /dev/stdout.dxf is created.
TEST_F(DravikConvert, DevStdoutTakesTheDrawingWhereverStandardOutputGoes) {
  const UntouchedFile beside("/dev/stdout.dxf");
  Run("--quiet " + Quoted("roads") + " " + Quoted("file.dxf"));
  const std::string drawing = ReadFile(dir_ / "file.dxf");
  ASSERT_FALSE(drawing.empty());
  const std::string command = "env XDG_CACHE_HOME='" + dir_.Path() + "/cache' '" + DRAVIK_CONVERT +
                              "' --quiet " + Quoted("roads") +
                              " /dev/stdout 2>/dev/null </dev/null";
  EXPECT_EQ(std::system((command + " >" + Quoted("redirected")).c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ / "redirected"), drawing);
  EXPECT_EQ(std::system((command + " | cat >" + Quoted("piped")).c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ / "piped"), drawing);
  EXPECT_TRUE(beside.Untouched()) << "/dev/stdout.dxf";
}

// A file-size limit (ulimit -f) fails the run with its message and exit
// code 1 instead of killing it without a word.
TEST_F(DravikConvert, FileSizeLimitIsAFailureWithItsMessage) {
  const std::string command = "ulimit -f 1 && env XDG_CACHE_HOME='" + dir_.Path() + "/cache' '" +
                              DRAVIK_CONVERT + "' " + Quoted("roads") + " " + Quoted("roads") +
                              " >/dev/null 2>'" + (dir_ / "err") + "' </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(dir_ / "err"),
            "dravik-convert: ディスクがいっぱいです: " + dir_ / "roads.dxf\n");
  EXPECT_FALSE(FileExists(dir_ / "roads.dxf"));
}

TEST_F(DravikConvert, ProgressForcedIntoAFileEndsItsLine) {
  Result r = Run("--progress " + Quoted("roads") + " " + Quoted("roads"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.find('\033'), std::string::npos);
  EXPECT_NE(r.err.find("\r[##############################] 100%  1/1 records"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.back(), '\n');
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << "the log is not touched";
}

TEST(ConvertCommand, AnyFailureIsAMessageAndExitOne) {
  const std::vector<std::string> arguments = {"dravik-convert", "--layer-field", "NAME", "a.shp",
                                              "b.dxf"};
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const struct {
    ConvertFunction convert;
    std::string err;
  } cases[] = {
      {[](const ConversionOptions&, ConversionLog&) { throw std::logic_error("broken"); },
       "dravik-convert: broken\n"},
      {[](const ConversionOptions&, ConversionLog&) { throw std::bad_alloc(); },
       "dravik-convert: std::bad_alloc\n"},
      {[](const ConversionOptions&, ConversionLog&) { throw 42; },
       "dravik-convert: 不明な例外が発生しました\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunConvertCommand(static_cast<int>(argv.size()), argv.data(), out, err, c.convert),
              1);
    EXPECT_EQ(err.str(), c.err);
  }
  // The options reach the conversion as given.
  ConversionOptions seen;
  std::ostringstream out, err;
  EXPECT_EQ(RunConvertCommand(static_cast<int>(argv.size()), argv.data(), out, err,
                              [&seen](const ConversionOptions& o, ConversionLog&) { seen = o; }),
            0);
  EXPECT_EQ(seen.shapefilePath, "a.shp");
  EXPECT_EQ(seen.dxfPath, "b.dxf");
  EXPECT_EQ(seen.layerFieldText, "NAME");
  EXPECT_EQ(seen.maxElementCountText, "");
  EXPECT_EQ(seen.traceFilePath, "");
  EXPECT_EQ(seen.elevationField, "ELEV");
  EXPECT_FALSE(seen.zFromGeometry);
  EXPECT_EQ(seen.toCrs, "");
  EXPECT_EQ(seen.fromCrs, "");
  EXPECT_EQ(seen.formatThreads, ConversionOptions().formatThreads);
}

TEST(ConvertCommand, HeightAndCrsOptionsReachTheConversion) {
  const char* argv[] = {"dravik-convert", "--elevation-field",
                        "標高",           "--z-from-geometry",
                        "--to-crs",       "EPSG:6677",
                        "--from-crs",     "EPSG:6668",
                        "a.shp",          "b.dxf"};
  ConversionOptions seen;
  std::ostringstream out, err;
  EXPECT_EQ(RunConvertCommand(10, argv, out, err,
                              [&seen](const ConversionOptions& o, ConversionLog&) { seen = o; }),
            0);
  EXPECT_EQ(seen.elevationField, "標高");
  EXPECT_TRUE(seen.zFromGeometry);
  EXPECT_EQ(seen.toCrs, "EPSG:6677");
  EXPECT_EQ(seen.fromCrs, "EPSG:6668");
}

TEST(ConvertCommand, ThreadsReachTheConversionOrAreAUsageError) {
  const struct {
    const char* given;
    int threads;  // -1: a usage error
  } cases[] = {{"0", 0}, {"2", 2}, {"64", 64}, {"65", -1}, {"-1", -1}, {"", -1}, {"two", -1}};
  for (const auto& c : cases) {
    const char* argv[] = {"dravik-convert", "--threads", c.given, "a.shp", "b.dxf"};
    ConversionOptions seen;
    seen.formatThreads = -1;
    std::ostringstream out, err;
    const int exitCode = RunConvertCommand(
        5, argv, out, err, [&seen](const ConversionOptions& o, ConversionLog&) { seen = o; });
    EXPECT_EQ(exitCode, c.threads < 0 ? 2 : 0) << c.given;
    EXPECT_EQ(seen.formatThreads, c.threads) << c.given;
    if (c.threads < 0) {
      EXPECT_NE(err.str().find("--threads"), std::string::npos) << err.str();
    }
  }
}

// Vertices as another program reads them from a drawing ("x y" lines).
std::vector<Vertex> ParseVertices(const std::string& text) {
  std::vector<Vertex> vertices;
  std::istringstream lines(text);
  double x = 0;
  double y = 0;
  while (lines >> x >> y) vertices.push_back({x, y});
  return vertices;
}

TEST_F(DravikConvert, ReprojectedDrawingReadsInEzdxfAndGdalAsCs2csGivesIt) {
  WriteNagoyaRoads(dir_ / "nagoya");
  Result r = Run("--to-crs EPSG:6675 " + Quoted("nagoya") + " " + Quoted("nagoya"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\nタイプ：ArcZ\n座標系：JGD2011 → JGD2011 / Japan Plane Rectangular CS "
                       "VII\n"),
            std::string::npos)
      << r.out;
  const std::vector<Vertex> expected =
      Cs2cs(kJgd2011EsriWkt, "EPSG:6675", ShapefileVertices(dir_ / "nagoya.shp"), false, true);
  ASSERT_EQ(expected.size(), 10u);
  for (const std::string reader : {"ezdxf", "ogr '" DRAVIK_OGRINFO "'"}) {
    const std::string command = "'" DRAVIK_PYTHON3 "' '" DRAVIK_DXF_VERTICES "' " + reader + " " +
                                Quoted("nagoya.dxf") + " >" + Quoted("vertices.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<Vertex> read = ParseVertices(ReadFile(dir_ / "vertices.txt"));
    ASSERT_EQ(read.size(), expected.size()) << reader;
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_NEAR(read[i].x, expected[i].x, 1e-3) << reader << " vertex " << i;
      EXPECT_NEAR(read[i].y, expected[i].y, 1e-3) << reader << " vertex " << i;
    }
  }
}

// PROJ is loaded only to reproject, from its place beside the program: a
// copy of the program without it still converts, and a reprojecting run
// fails naming the module it could not load.
TEST_F(DravikConvert, WithoutItsProjModuleOnlyReprojectionFails) {
  std::filesystem::create_directory(dir_ / "bin");
  const std::string program = dir_ / "bin/dravik-convert";
  std::filesystem::copy_file(DRAVIK_CONVERT, program);

  Result r = Run("--to-crs EPSG:6675 --from-crs EPSG:6668 " + Quoted("roads") + " " + Quoted("out"),
                 "", program);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("dravik-convert: 座標変換のライブラリ (PROJ) を読み込めません（", 0), 0u)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("）: " + dir_.Path() + "/bin/" DRAVIK_PROJ_MODULE_FROM_PROGRAM "\n"))
      << r.err;
  EXPECT_FALSE(FileExists(dir_ / "out.dxf"));
  EXPECT_FALSE(FileExists(dir_ / "cache/dravik/test.txt"));

  r = Run(Quoted("roads") + " " + Quoted("out"), "", program);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(FileExists(dir_ / "out.dxf"));
}

TEST_F(DravikConvert, CrsFailuresExitOneOrTwoAndCreateNothing) {
  const struct {
    std::string arguments;
    int exitCode;
    std::string err;  // how standard error begins
  } cases[] = {
      {"--to-crs hello", 2, "dravik-convert: 変換先の座標系が分かりません: hello"},
      {"--to-crs EPSG:6675 --from-crs 'no such system'", 2,
       "dravik-convert: 変換元の座標系が分かりません: no such system"},
      {"--to-crs ''", 2, "dravik-convert: --to-crs: a coordinate reference system is needed"},
      {"--from-crs EPSG:6668", 2, "dravik-convert: --from-crs: needs --to-crs"},
      // roads has no .prj.
      {"--to-crs EPSG:6675", 1,
       "dravik-convert: 変換元の座標系が分かりません（.prj ファイルがありません）: " +
           (dir_ / "roads.prj") +
           "\ndravik-convert: name the source system with --from-crs (EPSG:6668 for JGD2011 "
           "latitude/longitude)\n"},
  };
  for (const auto& c : cases) {
    Result r = Run(c.arguments + " " + Quoted("roads") + " " + Quoted("out"));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.arguments << ": " << r.err;
    EXPECT_FALSE(FileExists(dir_ / "out.dxf")) << c.arguments;
    EXPECT_FALSE(FileExists(dir_ / "cache/dravik/test.txt")) << c.arguments;
  }
  // Without PROJ's database no text is known: the installation fails, not
  // the user's text.
  Result r = Run("--to-crs EPSG:6675 --from-crs EPSG:6668 " + Quoted("roads") + " " + Quoted("out"),
                 "PROJ_DATA=/nonexistent PROJ_LIB=/nonexistent");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("dravik-convert: PROJ の座標系データベース (proj.db) が見つかりません", 0),
            0u)
      << r.err;
  EXPECT_FALSE(FileExists(dir_ / "out.dxf"));
}

TEST_F(DravikConvert, GeographicPrjWithoutToCrsWarnsAndChangesNothing) {
  Result plain = Run(Quoted("roads") + " " + Quoted("plain"));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.err, "");

  WriteFile(dir_ / "roads.prj", kJgd2011EsriWkt);
  Result r = Run(Quoted("roads") + " " + Quoted("roads"));
  EXPECT_EQ(r.exitCode, 0);
  // The warning goes to standard error with the system proposed for where the
  // data lie (1000.5 E 2 N is far from Japan's zones: a UTM zone, said so).
  EXPECT_EQ(
      r.err,
      "dravik-convert: 警告：シェープファイルの座標系は緯度経度です。図面は度の単位になります。"
      "メートルで描くには変換先の座標系を指定してください（データの位置からの提案: "
      "WGS 84 UTM 60N 帯 (EPSG:32660)。データは平面直角座標系の地域から約 280 km "
      "以上離れています）\n");
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(Run("--quiet " + Quoted("roads") + " " + Quoted("roads")).err, r.err);
  EXPECT_EQ(ReadFile(dir_ / "roads.dxf"), ReadFile(dir_ / "plain.dxf"));

  // Projected coordinates need no advice.
  WriteFile(dir_ / "roads.prj",
            "PROJCS[\"JGD_2011_Japan_Zone_9\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\","
            "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT["
            "\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER["
            "\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER["
            "\"Central_Meridian\",139.8333333333333],PARAMETER[\"Scale_Factor\",0.9999],"
            "PARAMETER[\"Latitude_Of_Origin\",36.0],UNIT[\"Meter\",1.0]]");
  EXPECT_EQ(Run(Quoted("roads") + " " + Quoted("roads")).err, "");
  // Nor does a run that reprojects.
  WriteNagoyaRoads(dir_ / "nagoya");
  EXPECT_EQ(Run("--to-crs EPSG:6675 " + Quoted("nagoya") + " " + Quoted("nagoya")).err, "");

  // Without a .prj a box within ±180 / ±90 is taken for degrees, and the
  // source is named too.
  {
    ShapefileBuilder osaka(dir_ / "osaka", SHPT_POINT);
    osaka.AddField("NAME", FTString, 8);
    osaka.AddPoint(135.50, 34.69);
  }
  EXPECT_EQ(
      Run(Quoted("osaka") + " " + Quoted("osaka")).err,
      "dravik-convert: 警告：座標は緯度経度のようです（.prj がなく、範囲が ±180°・±90° の内）。"
      "図面は度の単位になります。メートルで描くには変換先の座標系を指定してください（データの"
      "位置からの提案: 平面直角座標系 VI 系 (EPSG:6674)）。.prj がないので変換元も指定します"
      "（JGD2011 なら EPSG:6668）\n");
}

}  // namespace
}  // namespace dravik::test
