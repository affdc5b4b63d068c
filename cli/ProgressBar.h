// The one-line progress bar of dravik-convert on standard error: records
// done of the total and the percentage, the megabytes of drawing written, the
// rate and the time left; with several shapefiles, which one of how many.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "cmdline/CommandLineText.h"
#include "convert/RunProgress.h"

namespace dravik {

// What one line of the bar shows.
struct ProgressFigures {
  int fileNumber = 1;  // counted from 1
  int fileCount = 1;
  RunProgress progress;          // of the current shapefile
  std::uint64_t batchBytes = 0;  // written by the whole batch so far
  double batchSeconds = 0;       // since the batch started
  double fileSeconds = 0;        // since the current shapefile started
};

// The bar's text, at most `columns` - 1 display columns wide (a terminal
// wraps a line that fills its last column): the bar itself is left out
// first when room is short, then the text is cut.
std::string ProgressLine(const ProgressFigures& figures, std::size_t columns,
                         const CommandLineText& text);

class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Setting {
    bool forced = false;    // --progress: shown whatever standard error is, from the start
    bool terminal = false;  // standard error is a terminal: shown once a run lasts
    std::function<std::size_t()> columns;  // the terminal's width now
    Clock clock;
  };

  ProgressBar(std::ostream& err, const CommandLineText& text, Setting setting);

  // The next shapefile of the batch begins.
  void StartFile(int fileNumber, int fileCount);
  // A report of the run; redraws now and then, once the bar is due.
  void Update(const RunProgress& progress);
  // Takes the bar off its line (before other output, and at the end). On a
  // terminal the line is erased; elsewhere it is ended, so the last state stays.
  void Clear();

 private:
  bool Due(std::chrono::steady_clock::time_point now) const;

  std::ostream& err_;
  const CommandLineText& text_;
  Setting setting_;
  std::chrono::steady_clock::time_point batchStart_;
  std::chrono::steady_clock::time_point fileStart_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool shown_ = false;  // a line of the bar stands on the terminal now
  int fileNumber_ = 1;
  int fileCount_ = 1;
  std::uint64_t bytesOfEarlierFiles_ = 0;
  std::uint64_t fileBytes_ = 0;
};

}  // namespace dravik
