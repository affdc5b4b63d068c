// The progress bar of dravik-convert: its line, and when it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "cli/ProgressBar.h"

namespace dravik {
namespace {

const CommandLineText kEnglish(TextLanguage::kEnglish);
const CommandLineText kJapanese(TextLanguage::kJapanese);

ProgressFigures Figures(int done, int total, int fileNumber = 1, int fileCount = 1) {
  ProgressFigures figures;
  figures.fileNumber = fileNumber;
  figures.fileCount = fileCount;
  figures.progress = {done, total, 0};
  figures.batchBytes = 40'000'000;
  figures.batchSeconds = 2;
  figures.fileSeconds = 2;
  return figures;
}

// The expected lines stay one column short of the width: with 80 columns the 56 of text and a bar
// of 20 cells make 79, and with 30 columns the text is cut at 29. The bar grows to 30 cells where
// there is room, and its filled cells round down, so 45% of 30 gives 13. No time left is shown at
// 0 records or at the end.
TEST(ProgressLineTest, FitsTheTerminalDroppingTheBarFirst) {
  const struct {
    ProgressFigures figures;
    std::size_t columns;
    const CommandLineText& text;
    std::string line;
  } cases[] = {
      {Figures(45000, 100000), 80, kEnglish,
       "[#########-----------] 45%  45000/100000 records  40.0 MB  20.0 MB/s  0:02 left"},
      {Figures(45000, 100000), 60, kEnglish,
       "45%  45000/100000 records  40.0 MB  20.0 MB/s  0:02 left"},
      {Figures(45000, 100000), 30, kEnglish, "45%  45000/100000 records  40"},
      {Figures(45000, 100000, 2, 5), 100, kJapanese,
       "2/5  [#############-----------------] 45%  45000/100000 レコード  40.0 MB  20.0 MB/s  残り "
       "0:02"},
      // Japanese words are cut whole: ド takes two columns and does not fit.
      {Figures(45000, 100000), 26, kJapanese, "45%  45000/100000 レコー"},
      {Figures(100, 100), 80, kEnglish,
       "[##############################] 100%  100/100 records  40.0 MB  20.0 MB/s"},
      {Figures(0, 100), 80, kEnglish,
       "[------------------------------] 0%  0/100 records  40.0 MB  20.0 MB/s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(c.figures, c.columns, c.text), c.line) << c.columns;
  }
  // Half the records took 3723 seconds, so as many again remain: 1 hour, 2 minutes and 3 seconds.
  ProgressFigures hours = Figures(1, 2);
  hours.fileSeconds = 3723;
  EXPECT_NE(ProgressLine(hours, 200, kEnglish).find("  1:02:03 left"), std::string::npos);
}

// A clock that the test moves.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  void Advance(int milliseconds) { now += std::chrono::milliseconds(milliseconds); }
};

class ProgressBarTest : public testing::Test {
 protected:
  // The bar reads the time through this fixture's clock_, so it must not outlive the fixture; the
  // tests keep their bars as locals.
  ProgressBar Bar(bool forced, bool terminal) {
    return ProgressBar(
        err_, kEnglish,
        {forced, terminal, [] { return std::size_t{80}; }, [this] { return clock_.now; }});
  }
  // What the bar wrote since the last call.
  std::string Written() {
    // Emptying the stream after each read lets a later check for "" prove that nothing new was
    // drawn.
    std::string text = err_.str();
    err_.str("");
    return text;
  }

  std::ostringstream err_;
  FakeClock clock_;
};

// The updates fall at 0, 400, 600, 650 and 710 ms. Nothing shows up to 400, the first line comes
// at 600, 650 is too soon after it, and 710 is 110 ms later and draws again.
TEST_F(ProgressBarTest, OnATerminalShowsOnceTheRunLastsAndIsErasedAtTheEnd) {
  ProgressBar bar = Bar(false, true);
  bar.StartFile(1, 1);
  bar.Update({0, 10, 0});
  clock_.Advance(400);
  bar.Update({4, 10, 0});
  EXPECT_EQ(Written(), "") << "a short run shows nothing";
  clock_.Advance(200);
  bar.Update({5, 10, 0});
  EXPECT_EQ(Written().substr(0, 2), "\r[");
  clock_.Advance(50);
  bar.Update({6, 10, 0});
  EXPECT_EQ(Written(), "") << "redrawn ten times a second at most";
  clock_.Advance(60);
  bar.Update({7, 10, 0});
  // Written() empties the stream, so the line is kept here for both checks.
  const std::string line = Written();
  EXPECT_NE(line.find(" 70%  7/10 records"), std::string::npos) << line;
  // This sequence erases from the cursor to the end of the row, so a shorter line leaves nothing
  // of a longer one behind it.
  EXPECT_EQ(line.substr(line.size() - 3), "\033[K");
  bar.Clear();
  EXPECT_EQ(Written(), "\r\033[K");
  bar.Clear();
  EXPECT_EQ(Written(), "") << "nothing left to erase";
}

TEST_F(ProgressBarTest, ElsewhereOnlyWhenForcedAndThenEndsItsLine) {
  ProgressBar quiet = Bar(false, false);
  quiet.Update({0, 10, 0});
  clock_.Advance(5000);
  quiet.Update({5, 10, 0});
  quiet.Clear();
  EXPECT_EQ(Written(), "");

  // Forced output that is no terminal cannot be erased, so Clear ends the line with a newline
  // instead.
  ProgressBar forced = Bar(true, false);
  forced.StartFile(1, 1);
  forced.Update({0, 10, 0});
  clock_.Advance(10);
  forced.Update({10, 10, 0});  // the last report shows, however soon
  forced.Clear();
  const std::string text = Written();
  EXPECT_EQ(text.find('\033'), std::string::npos) << "no terminal controls into a file";
  EXPECT_NE(text.find("\r[------------------------------] 0%  0/10 records"), std::string::npos);
  EXPECT_NE(text.find("\r[##############################] 100%  10/10 records"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(ProgressBarTest, CountsFilesAndTheBytesOfTheWholeBatch) {
  ProgressBar bar = Bar(true, false);
  bar.StartFile(1, 2);
  bar.Update({3, 3, 1'500'000});
  bar.StartFile(2, 2);
  clock_.Advance(1000);
  bar.Update({0, 4, 500'000});
  const std::string text = Written();
  EXPECT_NE(text.find("\r1/2  ["), std::string::npos) << text;
  EXPECT_NE(text.find("\r2/2  [------------------------------] 0%  0/4 records  2.0 MB  2.0 MB/s"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace dravik
