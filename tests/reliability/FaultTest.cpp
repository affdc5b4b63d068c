// Faults that strike a run while it writes, with a good drawing and trace
// already at their paths: a damaged record late in the file, a full disk, a
// trace folder that cannot be written, too few file handles, a kill at a
// random point, two runs at once and a failing run racing a good one. After
// each the drawing's path holds, byte for byte, the previous drawing or the
// complete new one (both read by ezdxf), the trace file holds whole lines of
// one run, no temporary file is left beside them, and the next run converts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "convert/run/ConvertShapefile.h"
#include "tests/reliability/RunGuard.h"
#include "tests/support/CaseName.h"
#include "tests/support/DeterministicRandom.h"
#include "tests/support/FileDamage.h"
#include "tests/support/FormatThreads.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

// Enough records that a run lasts a while and outgrows its output buffers.
constexpr int kRecords = 3000;

void MakeLines(const std::string& base, double offset) {
  ShapefileBuilder b(base, SHPT_ARC);
  b.AddField("NAME", FTString, 8);
  for (int r = 0; r < kRecords; ++r) {
    b.AddShape({0}, {{offset + r, 0}, {offset + r, 1}, {offset + r + 1, 1}, {offset, 2}});
  }
}

// The outcome of a run in a child process.
struct ChildRun {
  pid_t pid = -1;
  int messages = -1;  // the read end of the child's error message
  int status = 0;
  std::string error;
};

// A log that tells the parent when the run appends its first line, which
// comes after the drawing was started.
class SignallingLog : public ConversionLog {
 public:
  explicit SignallingLog(int fd) : fd_(fd) {}
  void AppendLine(const std::string&) override {
    if (fd_ < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd_, "x", 1);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Starts ConvertShapefile in a child process. The child first runs
// `prepare`, then waits until `go` is closed (when given), and writes a byte
// to `started` at the run's first log line (when given).
ChildRun StartRun(const ConversionOptions& options, int go = -1, int started = -1,
                  const std::function<void()>& prepare = {}) {
  int messages[2];
  EXPECT_EQ(::pipe2(messages, O_CLOEXEC), 0);
  ChildRun run;
  run.pid = ::fork();
  if (run.pid == 0) {
    ::close(messages[0]);
    if (prepare) prepare();
    char byte;
    if (go >= 0) [[maybe_unused]]
      const ssize_t n = ::read(go, &byte, 1);
    SignallingLog log(started);
    try {
      ConvertShapefile(WithTestFormatThreads(options), log);
      ::_exit(0);
    } catch (const std::exception& e) {
      const std::string text = e.what();
      [[maybe_unused]] const ssize_t n = ::write(messages[1], text.data(), text.size());
      ::_exit(1);
    }
  }
  ::close(messages[1]);
  run.messages = messages[0];
  return run;
}

void Finish(ChildRun& run) {
  EXPECT_EQ(::waitpid(run.pid, &run.status, 0), run.pid);
  char buffer[512];
  ssize_t n;
  while ((n = ::read(run.messages, buffer, sizeof buffer)) > 0) run.error.append(buffer, n);
  ::close(run.messages);
}

bool ExitedWith(const ChildRun& run, int code) {
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == code;
}

// Whether the file system of `folder` has unnamed files (O_TMPFILE). Where
// it has not, a killed run may leave its hidden temporary file behind.
bool HasUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

class Faults;

struct Fault {
  const char* name;
  // Strikes; returns the drawings the path may hold afterwards.
  std::function<std::vector<std::string>(Faults&)> strike;
};

// The inputs, and what runs make of them where no fault strikes: made once
// for all the faults.
struct Inputs {
  TempDir dir;
  std::string in = dir / "in";
  std::string goodDrawing, goodTrace, otherDrawing, otherTrace, previousDrawing, previousTrace;
};

class Faults : public ::testing::TestWithParam<Fault> {
 protected:
  static void SetUpTestSuite() {
    inputs_ = std::make_unique<Inputs>();
    Inputs& i = *inputs_;
    fs::create_directory(i.in);
    MakeLines(i.in + "/good", 0);
    MakeLines(i.in + "/other", 0.5);
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
      fs::copy_file(i.in + "/good" + extension, i.in + "/late" + extension);
    }
    // The index entry of the last record points past the end of the file.
    PatchFile(i.in + "/late.shx", 100 + 8L * (kRecords - 1), BigEndian32(0x10000000));
    {
      ShapefileBuilder b(i.in + "/small", SHPT_POINT);
      b.AddPoint(1, 2);
    }
    i.goodDrawing = Reference("good", i.goodTrace);
    i.otherDrawing = Reference("other", i.otherTrace);
    i.previousDrawing = Reference("small", i.previousTrace);
    // A drawing a fault leaves must be one of these, byte for byte.
    const std::string ref = i.dir / "ref";
    EXPECT_TRUE(EzdxfReads({ref + "/good.dxf", ref + "/other.dxf", ref + "/small.dxf"}));
  }
  static void TearDownTestSuite() { inputs_.reset(); }

  static std::string Reference(const std::string& name, std::string& trace) {
    const std::string ref = inputs_->dir / "ref";
    fs::create_directory(ref);
    ConversionOptions options;
    options.shapefilePath = inputs_->in + "/" + name + ".shp";
    options.dxfPath = ref + "/" + name + ".dxf";
    options.traceFilePath = ref + "/" + name + ".txt";
    EXPECT_EQ(GuardedConvert(inputs_->in, options).error, "") << name;
    trace = ReadFile(options.traceFilePath);
    return ReadFile(options.dxfPath);
  }

  void SetUp() override {
    fs::create_directory(out_);
    PutPreviousFiles();
  }

  void PutPreviousFiles() {
    WriteFile(dxf_, previousDrawing_);
    WriteFile(trace_, previousTrace_);
  }

  ConversionOptions Options(const std::string& input) const {
    ConversionOptions options;
    options.shapefilePath = in_ + "/" + input + ".shp";
    options.dxfPath = dxf_;
    options.traceFilePath = trace_;
    return options;
  }

  // The path holds one of `allowed`, the trace one run's whole lines, and
  // nothing else is left in the folder but, after a kill, a hidden temporary
  // of each file (see LeftByAKill).
  void ExpectSettled(const std::vector<std::string>& allowed, bool killed = false) {
    const std::string drawing = ReadFile(dxf_);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), drawing), allowed.end())
        << "the drawing is none of the expected ones (" << drawing.size() << " bytes)";
    // A failed run's trace holds the records before its failure.
    const std::string trace = ReadFile(trace_);
    CrLfLines(trace);
    EXPECT_TRUE(trace == previousTrace_ || goodTrace_.starts_with(trace) || trace == otherTrace_)
        << "the trace is no run's";
    std::vector<std::string> left = NewEntries(out_, {}, {"lines.dxf", "trace.txt"});
    if (killed) {
      std::erase_if(left, [&](const std::string& name) {
        return LeftByAKill(name, ".lines.dxf.", goodDrawing_) ||
               LeftByAKill(name, ".trace.txt.", goodTrace_);
      });
    }
    EXPECT_EQ(left, std::vector<std::string>()) << "left beside the drawing";
  }

  // Whether the entry `name` is a hidden temporary a kill may leave of the
  // file whose temporaries start with `prefix` and which a whole run fills
  // with `whole`. An unnamed file gets its name only once it is whole, just
  // before it is renamed into place: a kill between the two leaves it whole.
  // Without unnamed files the temporary has its name from the start.
  bool LeftByAKill(const std::string& name, const std::string& prefix, const std::string& whole) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return false;
    const std::string bytes = ReadFile(out_ + "/" + name);
    if (HasUnnamedFiles(out_)) {
      EXPECT_EQ(bytes, whole) << name << " was named before it was whole";
    } else {
      EXPECT_TRUE(whole.starts_with(bytes)) << name << " holds bytes of no run";
    }
    return true;
  }

  static inline std::unique_ptr<Inputs> inputs_;
  const std::string& in_ = inputs_->in;
  const std::string& goodDrawing_ = inputs_->goodDrawing;
  const std::string& goodTrace_ = inputs_->goodTrace;
  const std::string& otherDrawing_ = inputs_->otherDrawing;
  const std::string& otherTrace_ = inputs_->otherTrace;
  const std::string& previousDrawing_ = inputs_->previousDrawing;
  const std::string& previousTrace_ = inputs_->previousTrace;
  TempDir dir_;
  const std::string out_ = dir_ / "out";
  const std::string dxf_ = out_ + "/lines.dxf";
  const std::string trace_ = out_ + "/trace.txt";

  friend const std::vector<Fault>& AllFaults();
};

// Runs `runs` in child processes released at the same moment; returns them
// finished.
std::vector<ChildRun> RunAtOnce(const std::vector<ConversionOptions>& runs) {
  int go[2];
  EXPECT_EQ(::pipe2(go, O_CLOEXEC), 0);
  std::vector<ChildRun> children;
  for (const ConversionOptions& options : runs) {
    // A child holding the write end would wait for itself.
    children.push_back(StartRun(options, go[0], -1, [writeEnd = go[1]] { ::close(writeEnd); }));
  }
  ::close(go[0]);
  ::close(go[1]);  // releases them all
  for (ChildRun& child : children) Finish(child);
  return children;
}

const std::vector<Fault>& AllFaults() {
  static const std::vector<Fault> faults = {
      {"damaged record late in the file",
       [](Faults& f) {
         const RunResult run = GuardedConvert(f.in_, f.Options("late"));
         EXPECT_EQ(run.error, "レコード " + std::to_string(kRecords) +
                                  " を読み込めません: " + f.in_ + "/late.shp");
         // The trace of a failed run holds the records before the failure.
         EXPECT_EQ(CrLfLines(ReadFile(f.trace_)).size(), static_cast<std::size_t>(kRecords - 1));
         return std::vector<std::string>{f.previousDrawing_};
       }},
      {"full disk",
       [](Faults& f) {
         const ScopedSignalHandler noSignal(SIGXFSZ, SIG_IGN);  // EFBIG instead
         const ScopedResourceLimit limit(RLIMIT_FSIZE, 64 * 1024);
         const RunResult run = GuardedConvert(f.in_, f.Options("good"));
         EXPECT_EQ(run.error, "ディスクがいっぱいです: " + f.dxf_);
         return std::vector<std::string>{f.previousDrawing_};
       }},
      {"unwritable trace folder",
       [](Faults& f) {
         WriteFile(f.out_ + "/folder", "a file where the folder should be");
         ConversionOptions options = f.Options("good");
         options.traceFilePath = f.out_ + "/folder/trace.txt";
         EXPECT_EQ(GuardedConvert(f.in_, options).error,
                   "不正なファイル名です: " + options.traceFilePath);
         fs::remove(f.out_ + "/folder");
         return std::vector<std::string>{f.previousDrawing_};
       }},
      {"few file handles",
       [](Faults& f) {
         const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
         ::close(lowestFree);
         int failures = 0;
         for (int spare = 0; spare <= 8; ++spare) {
           f.PutPreviousFiles();
           ChildRun run = StartRun(f.Options("good"), -1, -1, [&] {
             const rlimit limit{static_cast<rlim_t>(lowestFree + spare),
                                static_cast<rlim_t>(lowestFree + spare)};
             ::setrlimit(RLIMIT_NOFILE, &limit);
           });
           Finish(run);
           if (ExitedWith(run, 0)) {
             EXPECT_EQ(ReadFile(f.dxf_), f.goodDrawing_) << spare;
           } else {
             ++failures;
             EXPECT_TRUE(ExitedWith(run, 1)) << spare;
             EXPECT_NE(run.error.find("オープンしたファイルが多すぎます: "), std::string::npos)
                 << spare << " spare: " << run.error;
             EXPECT_EQ(ReadFile(f.dxf_), f.previousDrawing_) << spare;
           }
           f.ExpectSettled({f.previousDrawing_, f.goodDrawing_});
         }
         EXPECT_GT(failures, 0);
         return std::vector<std::string>{f.previousDrawing_, f.goodDrawing_};
       }},
      {"killed at a random point",
       [](Faults& f) {
         // A run in a child, killed with `signal` at `delay` after its first
         // log line (none: not killed); gives how long it ran after that line.
         auto runUntil = [&f](int signal, std::chrono::microseconds delay) {
           int started[2];
           EXPECT_EQ(::pipe2(started, O_CLOEXEC), 0);
           ChildRun run = StartRun(f.Options("good"), -1, started[1]);
           ::close(started[1]);
           char byte;
           [[maybe_unused]] const ssize_t n = ::read(started[0], &byte, 1);
           ::close(started[0]);
           const auto start = std::chrono::steady_clock::now();
           if (signal != 0) {
             std::this_thread::sleep_for(delay);
             ::kill(run.pid, signal);
           }
           Finish(run);
           return std::make_pair(run, std::chrono::steady_clock::now() - start);
         };
         // The shortest of three whole runs: a first run on cold caches can
         // take longer than the runs that are then killed, and a kill timed
         // from it would come after them.
         auto span = runUntil(0, {}).second;
         for (int i = 0; i < 2; ++i) span = std::min(span, runUntil(0, {}).second);
         DeterministicRandom random(11);
         int struck = 0;
         for (int signal : {SIGKILL, SIGTERM, SIGHUP, SIGINT, SIGKILL, SIGKILL}) {
           f.PutPreviousFiles();
           const auto delay =
               std::chrono::duration_cast<std::chrono::microseconds>(span * random.Unit());
           const ChildRun run = runUntil(signal, delay).first;
           SCOPED_TRACE("signal " + std::to_string(signal) + " after " +
                        std::to_string(delay.count()) + " µs");
           struck += WIFSIGNALED(run.status);
           f.ExpectSettled({f.previousDrawing_, f.goodDrawing_}, true);
           const std::string trace = ReadFile(f.trace_);
           EXPECT_TRUE(trace == f.previousTrace_ || trace == f.goodTrace_);
         }
         EXPECT_GT(struck, 0) << "every kill came after the run";
         return std::vector<std::string>{f.previousDrawing_, f.goodDrawing_};
       }},
      {"two runs at once",
       [](Faults& f) {
         for (const ChildRun& run : RunAtOnce({f.Options("good"), f.Options("other")})) {
           EXPECT_TRUE(ExitedWith(run, 0)) << run.error;
         }
         const std::string trace = ReadFile(f.trace_);
         EXPECT_TRUE(trace == f.goodTrace_ || trace == f.otherTrace_);
         return std::vector<std::string>{f.goodDrawing_, f.otherDrawing_};
       }},
      {"failing run racing a good run",
       [](Faults& f) {
         const std::vector<ChildRun> runs = RunAtOnce({f.Options("late"), f.Options("good")});
         EXPECT_TRUE(ExitedWith(runs[0], 1)) << runs[0].error;
         EXPECT_TRUE(ExitedWith(runs[1], 0)) << runs[1].error;
         return std::vector<std::string>{f.goodDrawing_};
       }},
  };
  return faults;
}

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.name;
}

TEST_P(Faults, KeepThePreviousDrawingOrACompleteOne) {
  const std::vector<std::string> allowed = GetParam().strike(*this);
  ExpectSettled(allowed, true);

  // The next run converts.
  EXPECT_EQ(GuardedConvert(in_, Options("good")).error, "");
  EXPECT_TRUE(ReadFile(dxf_) == goodDrawing_);
  EXPECT_TRUE(ReadFile(trace_) == goodTrace_);
}

INSTANTIATE_TEST_SUITE_P(WhileWriting, Faults, ::testing::ValuesIn(AllFaults()), CaseName());

}  // namespace
}  // namespace dravik::test
