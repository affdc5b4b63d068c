/*
 * Each constructor saves the present setting before changing it, and the destructor puts it back.
 * Guards on the same setting must therefore end in reverse order of creation.
 */
#include "tests/support/ProcessGuards.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>

namespace dravik::test {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name,
                                                     const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before Set, which may invalidate the pointer. An unset variable leaves saved_ empty, so
  // the destructor removes it again.
  if (const char* old = ::getenv(name_.c_str())) saved_ = old;
  Set(value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  Set(saved_);
}

void ScopedEnvironmentVariable::Set(const std::optional<std::string>& value) const {
  const int result = value ? ::setenv(name_.c_str(), value->c_str(), 1) : ::unsetenv(name_.c_str());
  EXPECT_EQ(result, 0) << name_;
}

ScopedLocale::ScopedLocale(int category, std::initializer_list<const char*> names)
    : category_(category) {
  // A null name only queries; the text is copied because later setlocale calls may overwrite it.
  const char* current = std::setlocale(category, nullptr);
  saved_ = current != nullptr ? current : "C";
  for (const char* name : names) {
    if (std::setlocale(category, name) != nullptr) {
      applied_ = true;
      break;
    }
  }
}

ScopedLocale::~ScopedLocale() {
  std::setlocale(category_, saved_.c_str());
}

ScopedSignalHandler::ScopedSignalHandler(int signal, sighandler_t handler) : signal_(signal) {
  // Zeroed flags leave out SA_RESTART, so a blocking call that a handler interrupts can fail with
  // EINTR.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  EXPECT_EQ(::sigaction(signal, &action, &saved_), 0);
}

ScopedSignalHandler::~ScopedSignalHandler() {
  ::sigaction(signal_, &saved_, nullptr);
}

ScopedResourceLimit::ScopedResourceLimit(int resource, rlim_t soft) : resource_(resource) {
  EXPECT_EQ(::getrlimit(resource, &saved_), 0);
  // The hard limit stays, so the soft one can be raised back without privileges.
  rlimit lowered = saved_;
  lowered.rlim_cur = soft;
  EXPECT_EQ(::setrlimit(resource, &lowered), 0);
}

ScopedResourceLimit::~ScopedResourceLimit() {
  ::setrlimit(resource_, &saved_);
}

}  // namespace dravik::test
