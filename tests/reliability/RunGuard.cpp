/*
 * Runs one conversion in-process and checks what it did to its surroundings, leaving the test to
 * judge the outcome. GuardedConvert records the input folder, the names in the output folder, the
 * bytes of an existing drawing and the number of open files, runs ConvertShapefile, then compares
 * them with the state afterwards. Breaches are reported by non-fatal checks, so the result still
 * reaches the caller, its error empty after success. EzdxfReads stands apart and has Python's
 * ezdxf judge finished drawings.
 */
#include "tests/reliability/RunGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "convert/run/ConvertShapefile.h"
#include "rtl/InOutError.h"
#include "rtl/PathExt.h"
#include "tests/support/ExpectedDxf.h"
#include "tests/support/FileHandles.h"
#include "tests/support/FormatThreads.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

// The log's lines, and its warnings apart from them.
class LinesLog : public ConversionLog {
 public:
  // Both vectors must outlive the log. GuardedConvert passes those of its RunResult, so what was
  // logged before an exception is kept.
  LinesLog(std::vector<std::string>& lines, std::vector<std::string>& warnings)
      : lines_(lines), warnings_(warnings) {}
  void AppendLine(const std::string& line) override { lines_.push_back(line); }
  void Warn(const std::string& line) override { warnings_.push_back(line); }

 private:
  std::vector<std::string>& lines_;
  std::vector<std::string>& warnings_;
};

void ExpectCompleteDrawing(const std::vector<std::string>& lines) {
  // Fatal, since the checks below index into the lines, but it leaves just this function, not the
  // test.
  ASSERT_GE(lines.size(), kEmptyDrawingLineCount);
  EXPECT_EQ(lines[0], "  0");
  EXPECT_EQ(lines[1], "SECTION");
  EXPECT_GE(HeaderLineCountOf(lines), kHeaderLineCount);
  EXPECT_EQ(Lines(lines.end() - kTrailerLineCount, lines.end()), kExpectedTrailer);
  // DXF pairs a group code line with a value line, so an odd count means a torn pair.
  EXPECT_EQ(lines.size() % 2, 0u);
}

}  // namespace

FolderSnapshot::FolderSnapshot(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // lstat records a link itself, not its target. Contents are read for regular files alone,
    // because opening a FIFO would block until a writer came.
    struct stat st {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0);
    Entry e{S_ISDIR(st.st_mode), {}, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    if (S_ISREG(st.st_mode)) e.bytes = ReadFile(entry.path());
    entries_.emplace(entry.path().filename().string(), std::move(e));
  }
}

std::string FolderSnapshot::Describe() const {
  std::string names;
  for (const auto& [name, entry] : entries_) {
    names += name + (entry.isFolder ? "/ " : " (" + std::to_string(entry.bytes.size()) + ") ");
  }
  return names;
}

std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::vector<std::string> NewEntries(const std::string& folder,
                                    const std::vector<std::string>& before,
                                    const std::vector<std::string>& keep) {
  std::vector<std::string> added;
  for (const std::string& name : EntryNames(folder)) {
    // A folder is no temporary file: the trace file's folders are made when missing.
    if (std::filesystem::is_directory(folder + "/" + name)) continue;
    // With `before` {a}, `keep` {roads.dxf} and a folder now holding a, roads.dxf and x.tmp, the
    // result is {x.tmp}.
    if (std::find(before.begin(), before.end(), name) == before.end() &&
        std::find(keep.begin(), keep.end(), name) == keep.end()) {
      added.push_back(name);
    }
  }
  return added;
}

// True when all files load and their audits find no errors. An exception in Python also exits
// non-zero, as does a shell that finds no interpreter.
bool EzdxfReads(const std::vector<std::string>& paths) {
  std::string command =
      "/usr/bin/python3 -c 'import sys, ezdxf; "
      "sys.exit(any(ezdxf.readfile(p).audit().has_errors for p in sys.argv[1:]))'";
  for (const std::string& path : paths) command += " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

// The drawing's file as the run names it: a FIFO, a device or a path in
// /dev as it is given, anything else with the extension .dxf.
std::string DrawingFile(const std::string& dxfPath) {
  struct stat st {};
  // stat follows links, so a link to a FIFO counts as special too. A path where nothing exists yet
  // fails stat and gets the extension: out/roads becomes out/roads.dxf.
  const bool special =
      ::stat(dxfPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  return special || dxfPath.starts_with("/dev/") ? dxfPath : ChangeFileExt(dxfPath, ".dxf");
}

RunResult GuardedConvert(const std::string& inputFolder, const ConversionOptions& options) {
  const std::string dxfPath = DrawingFile(options.dxfPath);
  const auto [outFolder, dxfName] = SplitFolderAndName(dxfPath);
  const std::string traceName = SplitFolderAndName(options.traceFilePath).second;
  RunResult result;
  const FolderSnapshot inputBefore(inputFolder);
  const std::vector<std::string> outBefore = EntryNames(outFolder);
  struct stat st {};
  // The check for a regular file also keeps ReadFile from waiting on a FIFO.
  const bool hadDrawing = ::stat(dxfPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::string drawingBefore = hadDrawing ? ReadFile(dxfPath) : "";
  const int filesBefore = OpenFileCount();
  LinesLog log(result.log, result.warnings);
  // Exceptions of other types pass through to the test, skipping the checks below.
  try {
    ConvertShapefile(WithTestFormatThreads(options), log);
  } catch (const EConversionError& e) {
    result.error = e.what();
  } catch (const EInOutError& e) {
    result.error = e.what();
  } catch (const EConversionCancelled& e) {
    result.error = e.what();
  }
  EXPECT_EQ(OpenFileCount(), filesBefore) << "a file was left open";
  const FolderSnapshot inputAfter(inputFolder);
  EXPECT_TRUE(inputAfter == inputBefore)
      << "input changed: " << inputBefore.Describe() << "-> " << inputAfter.Describe();
  // The drawing's name is allowed here even after a failure; the branches below decide whether it
  // may exist.
  EXPECT_EQ(NewEntries(outFolder, outBefore, {dxfName, traceName}), std::vector<std::string>())
      << "left beside the drawing";
  // Asked again because the run may have created, replaced or removed the file.
  const bool isFile = ::stat(dxfPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (result.error.empty()) {
    // What went to a FIFO or a device is the caller's to check.
    if (isFile) {
      result.dxfLines = CrLfLines(ReadFile(dxfPath));
      ExpectCompleteDrawing(result.dxfLines);
    }
  } else if (hadDrawing) {
    EXPECT_TRUE(ReadFile(dxfPath) == drawingBefore) << "a failed run changed the drawing";
  } else {
    // Only a regular file can be a drawing; a link the user put there stays.
    EXPECT_FALSE(isFile) << "a failed run left a drawing";
  }
  return result;
}

}  // namespace dravik::test
