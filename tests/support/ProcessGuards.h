// Settings of the whole process that a test changes for its own length only:
// each guard undoes its change when it goes, also when a failed assertion
// ends the test early.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <optional>
#include <string>

namespace dravik::test {

// Sets an environment variable, or removes it for std::nullopt.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  void Set(const std::optional<std::string>& value) const;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Switches one locale category (LC_NUMERIC, ...) to the first of `names`
// that is installed; Applied() tells whether any was.
class ScopedLocale {
 public:
  ScopedLocale(int category, std::initializer_list<const char*> names);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool Applied() const { return applied_; }

 private:
  int category_;
  std::string saved_;
  bool applied_ = false;
};

// Gives a signal another handler, e.g. SIG_IGN.
class ScopedSignalHandler {
 public:
  ScopedSignalHandler(int signal, sighandler_t handler);
  ~ScopedSignalHandler();
  ScopedSignalHandler(const ScopedSignalHandler&) = delete;
  ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

// Lowers the soft limit of a resource (RLIMIT_NOFILE, ...).
class ScopedResourceLimit {
 public:
  ScopedResourceLimit(int resource, rlim_t soft);
  ~ScopedResourceLimit();
  ScopedResourceLimit(const ScopedResourceLimit&) = delete;
  ScopedResourceLimit& operator=(const ScopedResourceLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

}  // namespace dravik::test
