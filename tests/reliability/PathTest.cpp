// What the paths of a run may name besides plain files: FIFOs, links, names
// that are no file names, folders that others control. Each case either
// converts or stops with its message, never blocks, and leaves every file it
// was not asked to write as it was (RunGuard).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "convert/run/ConvertShapefile.h"
#include "rtl/TextFileWriter.h"
#include "tests/reliability/RunGuard.h"
#include "tests/support/CaseName.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/UntouchedFile.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

// The folders and options of one case; a case's set-up may change them.
struct Paths {
  std::string in, out, base;
  ConversionOptions options;
  // A process reading a FIFO at the drawing's path into `read`, apart from
  // this one, whose open files RunGuard counts.
  pid_t reader = -1;
  std::string read;
  // The write end of a pipe that holds a reader back until the run is over.
  int release = -1;
  // A file beside the target that the run must not create.
  std::optional<UntouchedFile> beside;
  // Set a moment after the run starts, for a case that waits until stopped.
  std::atomic<bool> stop{false};
  std::jthread stopper;
};

struct PathCase {
  const char* name;
  std::function<void(Paths&)> arrange;
  // The expected message, "" for a run that converts.
  std::function<std::string(const Paths&)> error;
  std::function<void(const Paths&)> check = [](const Paths&) {};
};

std::string Converts(const Paths&) {
  return "";
}

void MakeFifo(const std::string& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// Asks the run to stop a moment after it starts.
void StopSoon(Paths& p) {
  p.options.cancelRequested = &p.stop;
  p.stopper = std::jthread([&stop = p.stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
}

std::string Stopped(const Paths&) {
  return "中止";
}

void Reproject(Paths& p) {
  p.options.toCrs = "EPSG:6675";
}

std::function<std::string(const Paths&)> PrjRefused(const std::string& why) {
  return [why](const Paths& p) { return ".prj ファイルが" + why + ": " + p.base + ".prj"; };
}

std::function<std::string(const Paths&)> InvalidName(const std::string& dxfName) {
  return [dxfName](const Paths& p) {
    EXPECT_FALSE(FileExists(p.out + "/.dxf"));
    return "不正なファイル名です: " + p.out + "/" + dxfName;
  };
}

std::function<void(Paths&)> DxfNamed(const std::string& dxfName) {
  return [dxfName](Paths& p) { p.options.dxfPath = p.out + "/" + dxfName; };
}

std::string Dxf(const Paths& p) {
  return p.options.dxfPath;
}

// A process that reads the FIFO at the drawing's path into `read`.
void ReadFifo(Paths& p) {
  p.read = p.in + "/../read.dxf";
  p.reader = ::fork();
  if (p.reader == 0) {
    WriteFile(p.read, ReadFile(Dxf(p)));
    ::_exit(0);
  }
}

// A drawing of lines several times larger than the writer's buffer, the one
// of index `notANumber` (unless -1) with an X that is no number.
constexpr int kManyLines = 6000;
void ManyLines(const std::string& base, int notANumber) {
  ShapefileBuilder b(base, SHPT_ARC);
  b.AddField("NAME", FTString, 8);
  for (int i = 0; i < kManyLines; ++i) {
    const double x = i == notANumber ? std::numeric_limits<double>::quiet_NaN() : i;
    b.AddShape({0}, {{x, 0}, {i + 1.0, double(i)}});
  }
}

class NoLog : public ConversionLog {
 public:
  void AppendLine(const std::string&) override {}
};

mode_t PermissionBits(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void ExpectWholeDrawing(const std::string& bytes) {
  const std::vector<std::string> lines = CrLfLines(bytes);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "  0");
  EXPECT_EQ(lines.back(), "EOF");
}

std::function<std::string(const Paths&)> SameFileAs(const std::string& extension) {
  return [extension](const Paths& p) {
    return "出力先が " + p.base + extension + " と同じファイルです: " + Dxf(p);
  };
}

void UseTraceFolder(Paths& p, const std::string& folder) {
  p.options.traceFilePath = folder + "/trace.txt";
}

std::string RefusedTraceFolder(const std::string& folder) {
  return "トレースファイルのフォルダを他のユーザーが変更できます: " + folder;
}

// The trace in a folder of the user's inside the folder `name` of `mode`.
std::function<void(Paths&)> TraceFolderInside(const std::string& name, mode_t mode) {
  return [name, mode](Paths& p) {
    fs::create_directories(p.out + "/" + name + "/mine");
    ::chmod((p.out + "/" + name).c_str(), mode);
    UseTraceFolder(p, p.out + "/" + name + "/mine");
  };
}

// A folder that belongs to someone else: made and handed over by root,
// else one of root's.
std::string ForeignFolder(const Paths& p) {
  if (::geteuid() != 0) return "/";
  const std::string folder = p.out + "/foreign";
  fs::create_directories(folder);
  EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  return folder;
}

const PathCase kCases[] = {
    // Inputs that are FIFOs: opening one for reading would wait for a writer.
    // Each is named as what it is, not as the main file that cannot be opened.
    {"shp is a FIFO", [](Paths& p) { MakeFifo(p.base + ".shp"); },
     [](const Paths& p) {
       return "シェープファイルが通常のファイルではありません: " + p.base + ".shp";
     }},
    {"shp is a FIFO, index restored",
     [](Paths& p) {
       MakeFifo(p.base + ".shp");
       p.options.restoreIndex = true;
     },
     [](const Paths& p) {
       return "シェープファイルが通常のファイルではありません: " + p.base + ".shp";
     }},
    {"shx is a FIFO", [](Paths& p) { MakeFifo(p.base + ".shx"); },
     [](const Paths& p) {
       return "インデックスファイル (.shx) が通常のファイルではありません: " + p.base + ".shx";
     }},
    {"shx is a FIFO, SHX a file",
     [](Paths& p) {
       fs::rename(p.base + ".shx", p.base + ".SHX");
       MakeFifo(p.base + ".shx");
     },
     Converts},
    {"dbf is a FIFO", [](Paths& p) { MakeFifo(p.base + ".dbf"); },
     [](const Paths& p) {
       return "属性テーブルが通常のファイルではありません: " + p.base + ".dbf";
     }},
    {"shx linked to /dev/zero",
     [](Paths& p) {
       fs::remove(p.base + ".shx");
       fs::create_symlink("/dev/zero", p.base + ".shx");
     },
     [](const Paths& p) {
       return "インデックスファイル (.shx) が通常のファイルではありません: " + p.base + ".shx";
     }},
    {"cpg is a FIFO", [](Paths& p) { MakeFifo(p.base + ".cpg"); }, Converts},
    {"cpg linked to /dev/zero", [](Paths& p) { fs::create_symlink("/dev/zero", p.base + ".cpg"); },
     Converts},
    // The .prj is read whole: only a regular file of a sane size.
    {"prj is a FIFO",
     [](Paths& p) {
       MakeFifo(p.base + ".prj");
       Reproject(p);
     },
     PrjRefused("通常のファイルではありません")},
    {"prj linked to /dev/zero",
     [](Paths& p) {
       fs::create_symlink("/dev/zero", p.base + ".prj");
       Reproject(p);
     },
     PrjRefused("通常のファイルではありません")},
    {"prj larger than a MiB",
     [](Paths& p) {
       WriteFile(p.base + ".prj", "GEOGCS[\"" + std::string(1024 * 1024, 'x') + "\"]");
       Reproject(p);
     },
     PrjRefused("大きすぎます")},

    // The drawing's path as a link or a file of another kind.
    {"new drawing", [](Paths&) {}, Converts,
     [](const Paths& p) { EXPECT_EQ(PermissionBits(Dxf(p)), 0666 & ~Umask()); }},
    {"symlink to a regular file",
     [](Paths& p) {
       WriteFile(p.out + "/real.dxf", "old");
       ::chmod((p.out + "/real.dxf").c_str(), 0640);
       fs::create_symlink("real.dxf", Dxf(p));
     },
     Converts,
     [](const Paths& p) {
       // Replaced through the link, which stays, keeping its permission bits.
       EXPECT_EQ(fs::read_symlink(Dxf(p)), "real.dxf");
       ExpectWholeDrawing(ReadFile(p.out + "/real.dxf"));
       EXPECT_EQ(PermissionBits(p.out + "/real.dxf"), 0640u);
     }},
    {"symlink to the shx", [](Paths& p) { fs::create_symlink(p.base + ".shx", Dxf(p)); },
     SameFileAs(".shx")},
    {"symlink to a symlink to the shp",
     [](Paths& p) {
       fs::create_symlink(p.base + ".shp", p.out + "/link");
       fs::create_symlink("link", Dxf(p));
     },
     SameFileAs(".shp")},
    {"hard link to the dbf", [](Paths& p) { fs::create_hard_link(p.base + ".dbf", Dxf(p)); },
     SameFileAs(".dbf")},
    {"symlink to the prj",
     [](Paths& p) {
       WriteFile(p.base + ".prj", "GEOGCS[\"GCS_JGD_2011\"]");
       fs::create_symlink(p.base + ".prj", Dxf(p));
     },
     SameFileAs(".prj")},
    {"folder as target", [](Paths& p) { fs::create_directory(Dxf(p)); },
     [](const Paths& p) { return "ファイルではなくフォルダです: " + Dxf(p); }},
    {"hard link to the trace file",
     [](Paths& p) {
       WriteFile(p.options.traceFilePath, "trace");
       fs::create_hard_link(p.options.traceFilePath, Dxf(p));
     },
     [](const Paths& p) {
       return "出力先が " + p.options.traceFilePath + " と同じファイルです: " + Dxf(p);
     }},
    {"FIFO as target with a reader",
     [](Paths& p) {
       MakeFifo(Dxf(p));
       ReadFifo(p);
     },
     Converts,
     [](const Paths& p) {
       EXPECT_TRUE(fs::is_fifo(Dxf(p)));
       ExpectWholeDrawing(ReadFile(p.read));
     }},
    // A FIFO or a device is written as it is named: its extension does not
    // become .dxf (that would create a file beside it, in /dev too).
    {"FIFO named without .dxf as target with a reader",
     [](Paths& p) {
       p.options.dxfPath = p.out + "/pipe";
       MakeFifo(Dxf(p));
       ReadFifo(p);
     },
     Converts,
     [](const Paths& p) {
       EXPECT_FALSE(fs::exists(p.out + "/pipe.dxf"));
       ExpectWholeDrawing(ReadFile(p.read));
     }},
    {"/dev/null as target",
     [](Paths& p) {
       p.options.dxfPath = "/dev/null";
       p.beside.emplace("/dev/null.dxf");
     },
     Converts, [](const Paths& p) { EXPECT_TRUE(p.beside->Untouched()) << "/dev/null.dxf"; }},
    // The header's extents of a scaled drawing are known only at its end:
    // a FIFO gets the drawing once they are in, the same bytes as a file.
    {"FIFO as target of a scaled drawing larger than a buffer, with a reader",
     [](Paths& p) {
       ManyLines(p.base, -1);
       p.options.scale = 2;
       MakeFifo(Dxf(p));
       ReadFifo(p);
     },
     Converts,
     [](const Paths& p) {
       ConversionOptions intoFile = p.options;
       intoFile.dxfPath = p.out + "/file.dxf";
       NoLog log;
       ConvertShapefile(intoFile, log);
       const std::string read = ReadFile(p.read);
       EXPECT_GT(read.size(), 3 * TextFileWriter::kBufferSize);
       EXPECT_TRUE(read == ReadFile(intoFile.dxfPath)) << "differs from the drawing in a file";
     }},
    // A run that fails passes its reader nothing at all, however much it
    // had written: never a drawing that is then reported as failed.
    {"FIFO as target of a run that fails late, with a reader",
     [](Paths& p) {
       ManyLines(p.base, kManyLines - 2);
       MakeFifo(Dxf(p));
       ReadFifo(p);
     },
     [](const Paths& p) {
       return "レコード " + std::to_string(kManyLines - 1) +
              " の座標が数ではありません: " + p.base + ".shp";
     },
     [](const Paths& p) { EXPECT_EQ(ReadFile(p.read), ""); }},
    // A FIFO waits for its reader, and a full one for room; a stop ends
    // either wait at once.
    {"FIFO as target without a reader, stopped",
     [](Paths& p) {
       MakeFifo(Dxf(p));
       StopSoon(p);
     },
     Stopped, [](const Paths& p) { EXPECT_TRUE(fs::is_fifo(Dxf(p))); }},
    {"FIFO as target whose reader stops reading, stopped",
     [](Paths& p) {
       {
         // A drawing larger than a pipe holds.
         ShapefileBuilder b(p.base, SHPT_ARC);
         b.AddField("NAME", FTString, 8);
         for (int i = 0; i < 3000; ++i) b.AddShape({0}, {{0, 0}, {1, double(i)}});
       }
       MakeFifo(Dxf(p));
       int release[2];
       ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
       p.reader = ::fork();
       if (p.reader == 0) {
         ::close(release[1]);  // the test's alone, so that closing it releases
         const int fd = ::open(Dxf(p).c_str(), O_RDONLY);
         char byte;
         [[maybe_unused]] const ssize_t n = ::read(release[0], &byte, 1);
         if (fd >= 0) ::close(fd);
         ::_exit(0);
       }
       ::close(release[0]);
       p.release = release[1];
       StopSoon(p);
     },
     Stopped, [](const Paths& p) { EXPECT_TRUE(fs::is_fifo(Dxf(p))); }},

    // Drawing names that leave no file name once the extension goes.
    {"dot", DxfNamed("."), InvalidName(".")},
    {"dot dot", DxfNamed(".."), InvalidName("..")},
    {"hidden name only", DxfNamed(".profile"), InvalidName(".profile")},
    {"folder and hidden name", DxfNamed("sub/.x"), InvalidName("sub/.x")},

    // The trace file's folder: nobody else may put a link there.
    {"planted trace symlink",
     [](Paths& p) {
       WriteFile(p.in + "/../victim", "secret");
       fs::create_symlink(p.in + "/../victim", p.options.traceFilePath);
     },
     Converts,
     [](const Paths& p) {
       EXPECT_EQ(ReadFile(p.in + "/../victim"), "secret");
       EXPECT_FALSE(fs::is_symlink(p.options.traceFilePath));
       EXPECT_EQ(CrLfLines(ReadFile(p.options.traceFilePath)).size(), 1u);
     }},
    {"foreign-owned trace folder", [](Paths& p) { UseTraceFolder(p, ForeignFolder(p)); },
     [](const Paths& p) { return RefusedTraceFolder(ForeignFolder(p)); }},
    {"trace folder writable by others",
     [](Paths& p) {
       fs::create_directory(p.out + "/open");
       ::chmod((p.out + "/open").c_str(), 0777);
       UseTraceFolder(p, p.out + "/open");
     },
     [](const Paths& p) { return RefusedTraceFolder(p.out + "/open"); }},
    // And nobody else may move the folders above it.
    {"trace folder inside one writable by others", TraceFolderInside("open", 0777),
     [](const Paths& p) { return RefusedTraceFolder(p.out + "/open"); }},
    {"trace folder inside a sticky one writable by others", TraceFolderInside("sticky", 01777),
     Converts},
    {"trace folder through a link into a foreign folder",
     [](Paths& p) {
       const std::string foreign = ForeignFolder(p);
       if (::geteuid() == 0) {
         fs::create_directory(foreign + "/mine");
         fs::create_directory_symlink(foreign + "/mine", p.out + "/cache");
       } else {
         fs::create_directory_symlink(foreign, p.out + "/cache");
       }
       UseTraceFolder(p, p.out + "/cache");
     },
     [](const Paths& p) {
       // Without root the link can only lead to a foreign folder itself.
       return RefusedTraceFolder(::geteuid() == 0 ? ForeignFolder(p) : p.out + "/cache");
     }},
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

class PathCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCases, SettleOnTheirOutcome) {
  const PathCase& c = GetParam();
  TempDir dir;
  Paths p;
  p.in = dir / "in";
  p.out = dir / "out";
  p.base = p.in + "/roads";
  fs::create_directory(p.in);
  fs::create_directory(p.out);
  fs::create_directory(p.out + "/sub");
  {
    ShapefileBuilder b(p.base, SHPT_ARC);
    b.AddField("NAME", FTString, 8);
    b.AddShape({0}, {{0, 0}, {1, 1}});
  }
  p.options.shapefilePath = p.base + ".shp";
  p.options.dxfPath = p.out + "/roads.dxf";
  p.options.traceFilePath = p.out + "/trace.txt";
  c.arrange(p);

  ::alarm(60);  // a run that waits on a FIFO ends the test instead of hanging it
  const RunResult run = GuardedConvert(p.in, p.options);
  if (p.release >= 0) ::close(p.release);
  if (p.reader > 0) {
    // A reader still waiting for a writer gets one that writes nothing.
    const int writer = ::open(Dxf(p).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    EXPECT_EQ(::waitpid(p.reader, nullptr, 0), p.reader);
  }
  ::alarm(0);
  EXPECT_EQ(run.error, c.error(p));
  c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathCases, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace dravik::test
