#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ConvertCommand.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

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
  Result Run(const std::string& arguments, const std::string& environment = "") {
    const std::string command = "env XDG_CACHE_HOME='" + dir_.Path() + "/cache' " + environment +
                                " '" DRAVIK_CONVERT "' " + arguments + " >'" + (dir_ / "out") +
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
  const std::string cache = dir_ / "cache";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::execl(DRAVIK_CONVERT, DRAVIK_CONVERT, (dir_ / "many.shp").c_str(),
            (dir_ / "many.dxf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectCompleteDrawing("closed pipe");

  // As a user types it.
  const std::string command = "bash -c \"set -o pipefail; XDG_CACHE_HOME='" + cache + "' '" +
                              DRAVIK_CONVERT + "' " + Quoted("many.shp") + " " +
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
  for (const char* text : {"", " ", " 1", "$1", "0x1", "-1"}) {
    Result r =
        Run(std::string("--max-elements '") + text + "' " + Quoted("roads") + " " + Quoted("out"));
    EXPECT_EQ(r.exitCode, 0) << text << ": " << r.err;
  }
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
}

TEST(ConvertCommand, HeightOptionsReachTheConversion) {
  const char* argv[] = {"dravik-convert", "--elevation-field", "標高", "--z-from-geometry", "a.shp",
                        "b.dxf"};
  ConversionOptions seen;
  std::ostringstream out, err;
  EXPECT_EQ(RunConvertCommand(6, argv, out, err,
                              [&seen](const ConversionOptions& o, ConversionLog&) { seen = o; }),
            0);
  EXPECT_EQ(seen.elevationField, "標高");
  EXPECT_TRUE(seen.zFromGeometry);
}

}  // namespace
}  // namespace dravik::test
