// dravik-convert in a process of its own: the progress bar on a terminal,
// and a run stopped by SIGINT or SIGTERM. The command runs in a forked child
// with a conversion that the test slows down or holds, so that the run is
// sure to be going on when the test looks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/ConvertCommand.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;

// ConvertShapefile whose first progress report comes only after a pause
// longer than a glance.
void SlowConvert(const ConversionOptions& options, ConversionLog& log) {
  ConversionOptions slow = options;
  slow.progress = [&options, first = true](const RunProgress& progress) mutable {
    if (std::exchange(first, false)) std::this_thread::sleep_for(700ms);
    options.progress(progress);
  };
  ConvertShapefile(slow, log);
}

// ConvertShapefile held at its first progress report until the command is
// asked to stop; writes a byte to `readyFd` when it gets there.
ConvertFunction HeldUntilStopped(int readyFd) {
  return [readyFd](const ConversionOptions& options, ConversionLog& log) {
    ConversionOptions held = options;
    held.progress = [&options, readyFd, first = true](const RunProgress& progress) mutable {
      options.progress(progress);
      if (!std::exchange(first, false)) return;
      if (::write(readyFd, "x", 1) != 1) return;
      for (int i = 0; i < 60000 && !options.cancelRequested->load(); ++i) {
        std::this_thread::sleep_for(1ms);
      }
    };
    ConvertShapefile(held, log);
  };
}

// In the child: the command, then the child's end without anything of the
// test's process running on.
[[noreturn]] void RunCommandAndExit(const std::vector<std::string>& arguments,
                                    const ConvertFunction& convert) {
  std::vector<const char*> argv = {"dravik-convert"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const int code = ConvertCommandMain(static_cast<int>(argv.size()), argv.data(), convert);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

int ExitCode(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class LongRunTest : public testing::Test {
 protected:
  LongRunTest() {
    ShapefileBuilder roads(dir_ / "roads", SHPT_ARC);
    const int name = roads.AddField("NAME", FTString, 8);
    // Beyond ±180: metres, which draw without a warning about degrees.
    for (int i = 0; i < 5; ++i)
      roads.SetString(roads.AddShape({0}, {{1000, 0}, {1001, static_cast<double>(i)}}), name, "R");
    std::filesystem::create_directory(dir_ / "out");
  }

  std::vector<std::string> Arguments() const {
    return {"--layer-field", "NAME", dir_ / "roads.shp", dir_ / "out/roads.dxf"};
  }

  // The command in a child whose standard output and error are a
  // pseudo-terminal; returns what the terminal showed.
  std::string OnTerminal(const ConvertFunction& convert, int* exitCode) const {
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) RunCommandAndExit(Arguments(), convert);
    EXPECT_GT(child, 0);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    ::close(terminal);
    *exitCode = ExitCode(child);
    return shown;
  }

  // The command in a child that first runs `inChild`, its standard error
  // going to the file "stderr", held at its first progress report until it
  // is asked to stop; returns once the run is there (-1 when it never got
  // there).
  pid_t StartHeldRun(const std::function<void()>& inChild = {}) const {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      const int err = ::open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int out = ::open("/dev/null", O_WRONLY);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) _exit(99);
      if (inChild) inChild();
      RunCommandAndExit(Arguments(), HeldUntilStopped(ready[1]));
    }
    ::close(ready[1]);
    char byte = 0;
    const bool there = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    EXPECT_TRUE(there) << "the run reached its records";
    return there ? child : -1;
  }

  TempDir dir_;
  const ScopedEnvironmentVariable cache_{"XDG_CACHE_HOME", dir_ / "cache"};
};

TEST_F(LongRunTest, ProgressBarShowsOnATerminalAndIsErasedAtTheEnd) {
  int exitCode = -1;
  const std::string shown = OnTerminal(SlowConvert, &exitCode);
  EXPECT_EQ(exitCode, 0) << shown;
  // The terminal turns each line end into CR LF.
  const std::size_t log = shown.find("proceeding with id = 0, elevation = -1\r\n");
  const std::size_t bar = shown.find("\r[");
  const std::size_t erased = shown.rfind("\r\033[K");
  ASSERT_NE(log, std::string::npos) << shown;
  ASSERT_NE(bar, std::string::npos) << shown;
  EXPECT_LT(log, bar) << "the log comes first";
  EXPECT_NE(shown.find("0/5 records", bar), std::string::npos) << shown;
  EXPECT_NE(shown.find("5/5 records", bar), std::string::npos) << shown;
  EXPECT_EQ(erased, shown.size() - 4) << "the bar is the last thing written, and erased";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out/roads.dxf"));
}

TEST_F(LongRunTest, NoProgressBarWhenStandardErrorIsNoTerminal) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) _exit(99);
    RunCommandAndExit(Arguments(), SlowConvert);
  }
  ASSERT_GT(child, 0);
  EXPECT_EQ(ExitCode(child), 0);
  EXPECT_EQ(ReadFile(dir_ / "stderr"), "");
  EXPECT_NE(ReadFile(dir_ / "stdout").find("proceeding with id"), std::string::npos);
}

// A stop signal ends the run cleanly, its temporary file removed: the
// hidden file of a file system without unnamed files too.
TEST_F(LongRunTest, StopSignalAbandonsTheRunWithTheShellsExitCode) {
  WriteFile(dir_ / "out/roads.dxf", "the previous drawing\r\n");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const pid_t child = StartHeldRun();
    ASSERT_GT(child, 0);
    ::kill(child, signal);
    EXPECT_EQ(ExitCode(child), 128 + signal);
    EXPECT_EQ(ReadFile(dir_ / "stderr"), "dravik-convert: 中止\n");
    EXPECT_EQ(FolderEntries(dir_ / "out"), std::set<std::string>{"roads.dxf"})
        << "no temporary left";
    EXPECT_EQ(ReadFile(dir_ / "out/roads.dxf"), "the previous drawing\r\n");
  }
}

// A signal ignored when the command starts (a background job of a shell
// without job control, nohup) stays ignored: the terminal's Ctrl-C does not
// stop it, while a signal it does not ignore still does.
TEST_F(LongRunTest, SignalIgnoredAtStartStaysIgnored) {
  const pid_t child = StartHeldRun([] { std::signal(SIGINT, SIG_IGN); });
  ASSERT_GT(child, 0);
  ::kill(child, SIGINT);  // dropped at once: the signal is ignored
  ::kill(child, SIGTERM);
  EXPECT_EQ(ExitCode(child), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(dir_ / "stderr"), "dravik-convert: 中止\n");
}

}  // namespace
}  // namespace dravik::test
