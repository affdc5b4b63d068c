// Opening a file the run reads. Only a regular file is read: a FIFO would
// wait for a writer and a device (/dev/zero) never ends, so both are refused
// at once, and the opening itself never waits (O_NONBLOCK).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "rtl/FdIo.h"
#include "rtl/UniqueFd.h"

namespace dravik {

struct OpenedInput {
  UniqueFd fd;    // open only for a regular file
  int error = 0;  // the errno of a failed open
  bool regular = false;
};

// The calls through which every input file is read: the system's, unless a
// test hands in its own (ScopedInputCalls) to fail reads as a damaged disk
// does. shapelib's file hooks have no room for calls of their own, so they
// are the process's.
const FdCalls& InputCalls() noexcept;

// Reads go through `calls` while it lives; only one at a time.
class ScopedInputCalls {
 public:
  explicit ScopedInputCalls(const FdCalls& calls) noexcept;
  ~ScopedInputCalls();
  ScopedInputCalls(const ScopedInputCalls&) = delete;
  ScopedInputCalls& operator=(const ScopedInputCalls&) = delete;
};

// Opens `path` read-only. A file that is there but not regular is closed
// again at once: `fd` closed, `error` 0, `regular` false.
OpenedInput OpenRegularInput(const std::string& path);

// The whole of the small regular file `fd`, or nothing when it holds more
// than `limit` bytes. Raises EInOutError naming `path` when a read fails.
std::optional<std::string> ReadSmallFile(const UniqueFd& fd, std::size_t limit,
                                         const std::string& path);

}  // namespace dravik
