#include "tests/reliability/RunGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "convert/ConversionError.h"
#include "convert/ConvertShapefile.h"
#include "rtl/InOutError.h"
#include "tests/support/ExpectedDxf.h"
#include "tests/support/FileHandles.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

class LinesLog : public ConversionLog {
 public:
  explicit LinesLog(std::vector<std::string>& lines) : lines_(lines) {}
  void AppendLine(const std::string& line) override { lines_.push_back(line); }

 private:
  std::vector<std::string>& lines_;
};

void ExpectCompleteDrawing(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), kEmptyDrawingLineCount);
  EXPECT_EQ(lines[0], "  0");
  EXPECT_EQ(lines[1], "SECTION");
  EXPECT_EQ(lines[kHeaderLineCount - 2], "  2");
  EXPECT_EQ(lines[kHeaderLineCount - 1], "ENTITIES");
  EXPECT_EQ(Lines(lines.end() - kTrailerLineCount, lines.end()), kExpectedTrailer);
  EXPECT_EQ(lines.size() % 2, 0u);
}

}  // namespace

FolderSnapshot::FolderSnapshot(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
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

RunResult GuardedConvert(const std::string& inputFolder, const ConversionOptions& options) {
  const std::string& dxfPath = options.dxfPath;
  RunResult result;
  const FolderSnapshot inputBefore(inputFolder);
  const int filesBefore = OpenFileCount();
  LinesLog log(result.log);
  try {
    ConvertShapefile(options, log);
  } catch (const EConversionError& e) {
    result.error = e.what();
  } catch (const EInOutError& e) {
    result.error = e.what();
  }
  EXPECT_EQ(OpenFileCount(), filesBefore) << "a file was left open";
  const FolderSnapshot inputAfter(inputFolder);
  EXPECT_TRUE(inputAfter == inputBefore)
      << "input changed: " << inputBefore.Describe() << "-> " << inputAfter.Describe();
  if (result.error.empty()) {
    result.dxfLines = CrLfLines(ReadFile(dxfPath));
    ExpectCompleteDrawing(result.dxfLines);
  } else {
    // Only a regular file can be a drawing; a link the user put there stays.
    struct stat st {};
    EXPECT_FALSE(::lstat(dxfPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        << "a failed run left its drawing";
  }
  return result;
}

}  // namespace dravik::test
