/*
 * Turns reports of a running conversion into a single status line that is redrawn in place.
 * StartFile sets the file's number and start time, then each Update stores the bytes written, asks
 * Due whether to draw, and passes a snapshot of figures to ProgressLine, which builds the text
 * without touching the bar's state. Size and rate cover the whole batch, while percentage and time
 * left cover the current shapefile. Clear and Update share `shown_`, which also decides whether
 * the next drawing may skip the redraw interval.
 */
#include "cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "cmdline/TerminalWidth.h"

namespace dravik {
namespace {

// A run shorter than this shows no bar (unless forced), and the bar is
// redrawn at most this often.
constexpr std::chrono::milliseconds kShowAfter(500);
constexpr std::chrono::milliseconds kRedrawEvery(100);
constexpr std::size_t kMaxBarCells = 30;
constexpr std::size_t kMinBarCells = 10;

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// `format` must take exactly one double; a result over 31 characters is cut.
std::string Printf(const char* format, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// "0:07", "12:34", "1:02:03".
std::string Duration(double seconds) {
  // Rounding comes before the split so that it carries: 59.6 s becomes 60 and prints "1:00", not
  // "0:60".
  const auto total = static_cast<long long>(seconds + 0.5);
  const long long h = total / 3600;
  const long long m = total / 60 % 60;
  const long long s = total % 60;
  char buffer[32];
  if (h > 0) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", m, s);
  }
  return buffer;
}

}  // namespace

std::string ProgressLine(const ProgressFigures& figures, std::size_t columns,
                         const CommandLineText& text) {
  const RunProgress& p = figures.progress;
  const int percent = ProgressPercent(p);
  std::string figuresText = std::to_string(percent) + "%  " + std::to_string(p.recordsDone) + "/" +
                            std::to_string(p.recordsTotal) + text(" レコード", " records") + "  " +
                            Printf("%.1f MB", static_cast<double>(figures.batchBytes) / 1e6);
  if (figures.batchSeconds > 0) {
    figuresText +=
        Printf("  %.1f MB/s", static_cast<double>(figures.batchBytes) / 1e6 / figures.batchSeconds);
  }
  if (p.recordsDone > 0 && p.recordsDone < p.recordsTotal) {
    // Assumes the remaining records take as long as those done: 250 of 1000 in 10 s gives 10 * 750
    // / 250 = 30 s. Starting with the double keeps the division from being an integer one.
    const double left = figures.fileSeconds * (p.recordsTotal - p.recordsDone) / p.recordsDone;
    figuresText += text("  残り ", "  ") + Duration(left) + text("", " left");
  }
  std::string line;
  if (figures.fileCount > 1) {
    line = std::to_string(figures.fileNumber) + "/" + std::to_string(figures.fileCount) + "  ";
  }
  // The test for 0 keeps the unsigned subtraction from wrapping.
  const std::size_t room = columns > 0 ? columns - 1 : 0;
  const std::size_t used = DisplayWidth(line) + DisplayWidth(figuresText) + 3;  // "[", "] "
  if (used + kMinBarCells <= room) {
    // With 80 columns and `used` at 50, room is 79 and the bar gets 29 cells; at 50% 14 are
    // filled, as the division rounds down.
    const std::size_t cells = std::min(kMaxBarCells, room - used);
    const std::size_t filled = cells * static_cast<std::size_t>(percent) / 100;
    line += "[" + std::string(filled, '#') + std::string(cells - filled, '-') + "] ";
  }
  return CutToWidth(line + figuresText, room);
}

ProgressBar::ProgressBar(std::ostream& err, const CommandLineText& text, Setting setting)
    : err_(err), text_(text), setting_(std::move(setting)) {
  batchStart_ = setting_.clock();
  fileStart_ = batchStart_;
}

void ProgressBar::StartFile(int fileNumber, int fileCount) {
  fileNumber_ = fileNumber;
  fileCount_ = fileCount;
  // Must run before `fileBytes_` is reset, as it still holds the previous file's last reported
  // size.
  bytesOfEarlierFiles_ += fileBytes_;
  fileBytes_ = 0;
  fileStart_ = setting_.clock();
}

bool ProgressBar::Due(std::chrono::steady_clock::time_point now) const {
  if (!setting_.forced && !(setting_.terminal && now - batchStart_ >= kShowAfter)) return false;
  // After Clear the bar returns at the next report, without waiting out the interval.
  return !shown_ || now - lastDrawn_ >= kRedrawEvery;
}

void ProgressBar::Update(const RunProgress& progress) {
  // Stored before the early returns, so reports that draw nothing still count in the batch total.
  fileBytes_ = progress.bytesWritten;
  if (!setting_.forced && !setting_.terminal) return;
  const auto now = setting_.clock();
  // A file's last report is drawn whenever the bar shows at all: it may be the only one.
  const bool last = progress.recordsDone == progress.recordsTotal;
  if (!Due(now) && !(last && shown_)) return;
  ProgressFigures figures;
  figures.fileNumber = fileNumber_;
  figures.fileCount = fileCount_;
  figures.progress = progress;
  figures.batchBytes = bytesOfEarlierFiles_ + fileBytes_;
  figures.batchSeconds = Seconds(now - batchStart_);
  figures.fileSeconds = Seconds(now - fileStart_);
  const std::size_t columns = setting_.columns ? setting_.columns() : 80;
  err_ << '\r' << ProgressLine(figures, columns, text_);
  if (setting_.terminal) err_ << "\033[K";  // what a longer line before left
  err_ << std::flush;
  shown_ = true;
  lastDrawn_ = now;
}

void ProgressBar::Clear() {
  if (!shown_) return;
  err_ << (setting_.terminal ? "\r\033[K" : "\n") << std::flush;
  shown_ = false;
}

}  // namespace dravik
