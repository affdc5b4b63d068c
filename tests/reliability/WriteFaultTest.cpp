// Faults of the output side: a full disk during the records, the drawing's
// folder gone, a trace folder that cannot be made. Each run stops with its
// message, leaves no incomplete drawing and no open file, removes nothing of
// the user's, and a second run at the same paths succeeds once the fault is
// gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <filesystem>
#include <functional>
#include <string>

#include "convert/ConversionError.h"
#include "convert/run/ConvertShapefile.h"
#include "rtl/InOutError.h"
#include "tests/reliability/RunGuard.h"
#include "tests/support/FileHandles.h"
#include "tests/support/FormatThreads.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/ScriptedFdCalls.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

const std::string kDiskFull = "ディスクがいっぱいです";
const std::string kPathNotFound = "不正なファイル名です";
const std::string kTooManyOpenFiles = "オープンしたファイルが多すぎます";

// Enough records that the drawing outgrows the output buffer several times,
// so that a full disk is met while the records are being written.
constexpr int kRecords = 1000;
constexpr int kVerticesPerRecord = 10;

class WriteFault : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(in_);
    fs::create_directory(out_);
    ShapefileBuilder b(in_ + "/lines", SHPT_ARC);
    b.AddField("NAME", FTString, 8);
    std::vector<Vertex> vertices;
    for (int v = 0; v < kVerticesPerRecord; ++v) vertices.push_back({v * 1.5, v * 2.5});
    for (int r = 0; r < kRecords; ++r) b.AddShape({0}, vertices);
  }

  ConversionOptions Options(const std::string& tracePath) const {
    ConversionOptions options;
    options.shapefilePath = in_ + "/lines.shp";
    options.dxfPath = dxf_;
    options.traceFilePath = tracePath;
    return WithTestFormatThreads(options);
  }
  RunResult Convert(const std::string& tracePath) {
    return GuardedConvert(in_, Options(tracePath));
  }
  RunResult Convert() { return Convert(trace_); }
  // A run whose drawing is written through `calls`.
  RunResult ConvertThrough(const FdCalls& calls) {
    ConversionOptions options = Options(trace_);
    options.drawingCalls = &calls;
    return GuardedConvert(in_, options);
  }

  void ExpectSecondRunSucceeds() {
    const RunResult again = Convert();
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(CrLfLines(ReadFile(trace_)).size(), static_cast<std::size_t>(kRecords));
  }

  TempDir dir_;
  const std::string in_ = dir_ / "in";
  const std::string out_ = dir_ / "out";
  const std::string dxf_ = out_ + "/lines.dxf";
  const std::string trace_ = out_ + "/trace.txt";
};

// A conversion log that does something when the run appends its first line,
// which comes after the drawing is created and before the trace file is.
class HookLog : public ConversionLog {
 public:
  explicit HookLog(std::function<void()> onFirstLine) : onFirstLine_(std::move(onFirstLine)) {}
  void AppendLine(const std::string&) override {
    if (onFirstLine_) std::exchange(onFirstLine_, nullptr)();
  }

 private:
  std::function<void()> onFirstLine_;
};

// A device gets the whole drawing at the run's end, once it is complete
// (AtomicFileOutput): a full one fails the run then, after every record.
TEST_F(WriteFault, LinkToAFullDeviceFailsWhenTheDrawingIsPassedOnAndTheLinkStays) {
  ASSERT_TRUE(LinkToFullDevice(dxf_));
  const RunResult run = Convert();
  EXPECT_EQ(run.error, kDiskFull + ": " + dxf_);
  EXPECT_EQ(CrLfLines(ReadFile(trace_)).size(), static_cast<std::size_t>(kRecords));
  // The link is the user's: neither it nor the device was removed.
  EXPECT_TRUE(fs::is_symlink(dxf_));
  EXPECT_EQ(fs::read_symlink(dxf_), kFullDevice);
  EXPECT_TRUE(fs::exists(kFullDevice));

  fs::remove(dxf_);
  ExpectSecondRunSucceeds();
}

TEST_F(WriteFault, FileSizeLimitFailsDuringTheRecordsAndRemovesTheDrawing) {
  {
    const ScopedSignalHandler noSignal(SIGXFSZ, SIG_IGN);  // report EFBIG, not a signal
    const ScopedResourceLimit limit(RLIMIT_FSIZE, 64 * 1024);
    const RunResult run = Convert();
    EXPECT_EQ(run.error, kDiskFull + ": " + dxf_);
    EXPECT_GT(CrLfLines(ReadFile(trace_)).size(), 0u);
  }
  EXPECT_FALSE(FileExists(dxf_));
  ExpectSecondRunSucceeds();
}

// A FIFO's drawing is written into a copy among the temporary files first,
// and passed on only when it is whole: a full disk there fails the run naming
// that folder, and the FIFO's reader gets nothing at all.
TEST_F(WriteFault, FullDiskUnderAFifosCopyNamesTheFolderAndPassesNothing) {
  ASSERT_EQ(::mkfifo(dxf_.c_str(), 0600), 0);
  const std::string read = dir_ / "read.dxf";
  const pid_t reader = ::fork();
  if (reader == 0) {
    WriteFile(read, ReadFile(dxf_));
    ::_exit(0);
  }
  {
    const ScopedSignalHandler noSignal(SIGXFSZ, SIG_IGN);
    const ScopedResourceLimit limit(RLIMIT_FSIZE, 64 * 1024);
    const RunResult run = Convert();
    const char* tmp = std::getenv("TMPDIR");
    EXPECT_EQ(run.error, kDiskFull + ": " + (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp"));
  }
  ASSERT_EQ(::waitpid(reader, nullptr, 0), reader);
  EXPECT_EQ(ReadFile(read), "");
  EXPECT_TRUE(fs::is_fifo(dxf_));
}

// The folder's sync fails once the new drawing has taken the old one's
// place: the run succeeds and says that the drawing's name may not be on
// the disk yet.
TEST_F(WriteFault, FolderNotSyncedAfterTheRenameIsAWarning) {
  WriteFile(dxf_, "old drawing");
  ScriptedFdCalls calls({});
  calls.FailFolderSyncs(EIO);
  const RunResult run = ConvertThrough(calls);
  EXPECT_EQ(run.error, "");
  EXPECT_FALSE(run.dxfLines.empty());  // the new drawing, complete
  ASSERT_FALSE(run.warnings.empty());
  EXPECT_EQ(run.warnings.back(),
            "警告：図面は書き込みましたが、そのフォルダをディスクに書き出せませんでした"
            "（I/O エラー (5): Input/output error）: " +
                dxf_);
}

// A file system without owners or permission bits (FAT or exFAT through
// FUSE says ENOSYS) refuses to give the new drawing the old one's: it
// replaces the old one all the same. Another failure is the run's.
TEST_F(WriteFault, OwnerAndModeRefusedByTheFileSystem) {
  for (const int err : {ENOSYS, EOPNOTSUPP, EPERM, EIO}) {
    SCOPED_TRACE(err);
    WriteFile(dxf_, "old drawing");
    ScriptedFdCalls calls({});
    calls.FailOwnership(err);
    const RunResult run = ConvertThrough(calls);
    if (err == EIO) {
      EXPECT_EQ(run.error, "I/O エラー (5): Input/output error: " + dxf_);
      EXPECT_EQ(ReadFile(dxf_), "old drawing");
    } else {
      EXPECT_EQ(run.error, "");
      EXPECT_FALSE(run.dxfLines.empty());  // the new drawing, complete
    }
  }
}

// Replacing another user's drawing (as root may) leaves it theirs.
TEST_F(WriteFault, ReplacedDrawingKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  WriteFile(dxf_, "old drawing");
  ASSERT_EQ(::chown(dxf_.c_str(), 65534, 65533), 0);
  ASSERT_EQ(::chmod(dxf_.c_str(), 0640), 0);
  const RunResult run = Convert();
  EXPECT_EQ(run.error, "");
  EXPECT_FALSE(run.dxfLines.empty());
  struct stat st {};
  ASSERT_EQ(::stat(dxf_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65533u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WriteFault, DrawingFolderRemovedBeforeTheRun) {
  fs::remove_all(out_);
  const RunResult run = Convert();
  EXPECT_EQ(run.error, kPathNotFound + ": " + dxf_);
  EXPECT_TRUE(run.log.empty());
  EXPECT_FALSE(FileExists(out_));

  fs::create_directory(out_);
  ExpectSecondRunSucceeds();
}

TEST_F(WriteFault, DrawingFolderRemovedDuringTheRun) {
  // The folder goes with the new drawing in it; the trace file, due in the
  // same folder, then cannot be created.
  const int filesBefore = OpenFileCount();
  HookLog log([this] { fs::remove_all(out_); });
  try {
    ConvertShapefile(Options(trace_), log);
    ADD_FAILURE() << "the run succeeded";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), kPathNotFound + ": " + trace_);
  }
  EXPECT_FALSE(FileExists(out_));
  EXPECT_EQ(OpenFileCount(), filesBefore);

  fs::create_directory(out_);
  ExpectSecondRunSucceeds();
}

TEST_F(WriteFault, DrawingReplacedDuringTheRunIsNotRemoved) {
  // Someone else's file put at the drawing's path while the run goes is not
  // the run's to remove when it fails (here: at the trace file).
  HookLog log([this] {
    fs::remove(dxf_);
    WriteFile(dxf_, "someone else's");
  });
  EXPECT_THROW(ConvertShapefile(Options(out_ + "/no/trace.txt"), log), EInOutError);
  EXPECT_EQ(ReadFile(dxf_), "someone else's");
}

TEST_F(WriteFault, TraceFolderCannotBeCreated) {
  // The cache folder lies under a regular file, so no folder can be made.
  WriteFile(out_ + "/file", "");
  const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", out_ + "/file/cache");
  const RunResult run = Convert("");  // the trace file in the cache folder
  EXPECT_EQ(run.error, kPathNotFound + ": " + out_ + "/file/cache");
  EXPECT_EQ(run.log.size(), 4u);  // the summary came first
  EXPECT_FALSE(FileExists(dxf_));

  cache.Set(out_ + "/cache");
  const RunResult again = Convert("");
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(CrLfLines(ReadFile(out_ + "/cache/dravik/test.txt")).size(),
            static_cast<std::size_t>(kRecords));
}

TEST_F(WriteFault, TraceFileThatIsAFolder) {
  fs::create_directory(trace_);
  const RunResult run = Convert();
  EXPECT_EQ(run.error, "ファイルではなくフォルダです: " + trace_);
  EXPECT_FALSE(FileExists(dxf_));
  EXPECT_TRUE(fs::is_directory(trace_));

  fs::remove(trace_);
  ExpectSecondRunSucceeds();
}

// A limit on file descriptors that lets the process open exactly three more,
// one for each file of the shapefile, open through the run: new descriptors
// take the lowest free numbers.
rlim_t LimitLeavingThreeFreeFiles() {
  int fds[3];
  for (int& fd : fds) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  for (const int fd : fds) ::close(fd);
  return static_cast<rlim_t>(fds[2] + 1);
}

TEST_F(WriteFault, NoFileHandleLeftForTheDrawing) {
  // With the input open and nothing more to spare, creating the drawing is
  // what fails. Only the run itself goes under the limit.
  const int filesBefore = OpenFileCount();
  const FolderSnapshot inputBefore(in_);
  HookLog log(nullptr);
  std::string error;
  {
    const ScopedResourceLimit limit(RLIMIT_NOFILE, LimitLeavingThreeFreeFiles());
    try {
      ConvertShapefile(Options(trace_), log);
    } catch (const EInOutError& e) {
      error = e.what();
    }
  }
  EXPECT_EQ(error, kTooManyOpenFiles + ": " + dxf_);
  EXPECT_EQ(OpenFileCount(), filesBefore);
  EXPECT_FALSE(FileExists(dxf_));
  EXPECT_TRUE(FolderSnapshot(in_) == inputBefore);
  ExpectSecondRunSucceeds();
}

}  // namespace
}  // namespace dravik::test
