/*
 * Opens input files without waiting, turns away what is not a regular file, and reads small ones
 * whole. Opening goes straight to the system, while ReadSmallFile reads through InputCalls, a
 * process-wide choice that ScopedInputCalls changes for its lifetime. A failed open comes back as
 * an errno in OpenedInput; a failed read throws.
 */
#include "rtl/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "rtl/FdIo.h"
#include "rtl/InOutError.h"

namespace dravik {
namespace {

// Null stands for the system's calls. The object pointed to is not owned.
std::atomic<const FdCalls*> inputCalls{nullptr};

}  // namespace

const FdCalls& InputCalls() noexcept {
  const FdCalls* calls = inputCalls.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : SystemFdCalls();
}

ScopedInputCalls::ScopedInputCalls(const FdCalls& calls) noexcept {
  inputCalls.store(&calls, std::memory_order_release);
}

ScopedInputCalls::~ScopedInputCalls() {
  inputCalls.store(nullptr, std::memory_order_release);
}

OpenedInput OpenRegularInput(const std::string& path) {
  OpenedInput input;
  input.fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!input.fd.IsOpen()) {
    input.error = errno;
    return input;
  }
  struct stat st {};
  if (::fstat(input.fd.Get(), &st) != 0) {
    // Kept before Reset, as closing a descriptor can change errno.
    input.error = errno;
    input.fd.Reset();
    return input;
  }
  input.regular = S_ISREG(st.st_mode);
  if (!input.regular) input.fd.Reset();
  return input;
}

std::optional<std::string> ReadSmallFile(const UniqueFd& fd, std::size_t limit,
                                         const std::string& path) {
  // One byte more than the limit tells a file that holds more; the size
  // that fstat gives is not trusted, as /proc's files show 0.
  std::string text(limit + 1, '\0');
  const ssize_t n = PreadAll(InputCalls(), fd.Get(), text.data(), text.size(), 0);
  if (n < 0) throw EInOutError::FromErrno(errno, IoOperation::kRead, path);
  // With a limit of 100, 101 bytes are asked for: 100 read are returned, 101 give nothing.
  if (static_cast<std::size_t>(n) > limit) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace dravik
