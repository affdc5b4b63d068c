// Faults of the input side: a read that fails (EIO, as a bad sector gives it)
// in a file the run reads, in its header or amid its records. The run stops
// naming the cause, the errno's text, and the file, never as a damaged file
// or a record that cannot be read, and leaves no drawing and no open file.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"
#include "tests/reliability/RunGuard.h"
#include "tests/support/CaseName.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 3000;

// Reads of one file fail with EIO from the byte `from` on, as a bad sector
// makes them fail; every other call goes to the system.
class BadSectorCalls final : public FdCalls {
 public:
  BadSectorCalls(const std::string& path, off_t from)
      : path_(fs::canonical(path).string()), from_(from) {}

  ssize_t Pread(int fd, char* out, std::size_t size, off_t offset) const override {
    if (offset + static_cast<off_t>(size) > from_ && PathOf(fd) == path_) {
      errno = EIO;
      return -1;
    }
    return system_.Pread(fd, out, size, offset);
  }
  ssize_t Write(int fd, const char* data, std::size_t size) const override {
    return system_.Write(fd, data, size);
  }
  ssize_t Pwrite(int fd, const char* data, std::size_t size, off_t offset) const override {
    return system_.Pwrite(fd, data, size, offset);
  }
  int Close(int fd) const override { return system_.Close(fd); }
  int Sync(int fd) const override { return system_.Sync(fd); }
  int Rename(int fromFolder, const char* from, int toFolder, const char* to) const override {
    return system_.Rename(fromFolder, from, toFolder, to);
  }
  int Link(int fromFolder, const char* from, int toFolder, const char* to,
           int flags) const override {
    return system_.Link(fromFolder, from, toFolder, to, flags);
  }
  int Chmod(int fd, mode_t mode) const override { return system_.Chmod(fd, mode); }
  int Chown(int fd, uid_t owner, gid_t group) const override {
    return system_.Chown(fd, owner, group);
  }

 private:
  static std::string PathOf(int fd) {
    char path[PATH_MAX];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
  }

  const FdCalls& system_ = SystemFdCalls();
  std::string path_;
  off_t from_;
};

struct ReadFaultCase {
  const char* name;
  const char* extension;  // of the file that fails
  bool amidRecords;       // else in its header
  bool layerField;        // whether the table's rows are read
};

void PrintTo(const ReadFaultCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadFaults : public ::testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFaults, NameTheCauseAndTheFile) {
  const ReadFaultCase& c = GetParam();
  TempDir dir;
  const std::string in = dir / "in";
  fs::create_directory(in);
  fs::create_directory(dir / "out");
  {
    ShapefileBuilder b(in + "/lines", SHPT_ARC);
    const int name = b.AddField("NAME", FTString, 8);
    for (int r = 0; r < kRecords; ++r) {
      b.SetString(b.AddShape({0}, {{r * 1.0, 0}, {r + 1.0, 1}}), name, "N" + std::to_string(r % 7));
    }
  }
  const std::string failing = in + "/lines" + c.extension;
  const off_t from = c.amidRecords ? static_cast<off_t>(fs::file_size(failing) / 2) : 0;
  const BadSectorCalls calls(failing, from);
  ConversionOptions options;
  options.shapefilePath = in + "/lines.shp";
  options.dxfPath = dir / "out/lines.dxf";
  options.traceFilePath = dir / "out/trace.txt";
  if (c.layerField) options.layerFieldText = "NAME";
  RunResult run;
  {
    const ScopedInputCalls reads(calls);
    run = GuardedConvert(in, options);
  }
  EXPECT_EQ(run.error, EInOutError::FromErrno(EIO, IoOperation::kRead, failing).what());
  EXPECT_FALSE(fs::exists(options.dxfPath));
  // The same run without the fault converts.
  EXPECT_EQ(GuardedConvert(in, options).error, "");
}

const ReadFaultCase kCases[] = {
    {"shp header", ".shp", false, false},
    {"shp amid the records", ".shp", true, false},
    {"shx header", ".shx", false, false},
    {"shx amid the records", ".shx", true, false},
    {"dbf header", ".dbf", false, true},
    {"dbf amid the rows of the layer field", ".dbf", true, true},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ReadFaults, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace dravik::test
