// Buffered text output, written strictly forward. Every call tests its result
// at once and raises EInOutError; lines end with CR LF.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/FdIo.h"
#include "rtl/UniqueFd.h"

namespace dravik {

class TextFileWriter {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  // `calls` makes the system calls; tests hand in their own.
  explicit TextFileWriter(const FdCalls& calls = SystemFdCalls());
  ~TextFileWriter() = default;  // releases the file without flushing or raising
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates the file anew (an existing one is emptied). On failure nothing is
  // created and the error is raised.
  void Create(const std::string& path);

  // Appends `text` and CR LF. A failed hand-over of the buffer to the system
  // raises here.
  void WriteLine(std::string_view text) {
    if (used_ + text.size() + 2 > kBufferSize) {
      WriteLineSlow(text);
      return;
    }
    if (!fd_.IsOpen()) ThrowNotOpen();
    char* at = buffer_.get() + used_;
    if (!text.empty()) std::char_traits<char>::copy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    used_ += text.size() + 2;
  }

  // Room for `size` bytes (at most kBufferSize) of whole lines that the
  // caller builds straight in the buffer, CR LF included, and hands over with
  // EndLines. When the buffer lacks the room it is handed to the system
  // first, which may raise like WriteLine.
  char* BeginLines(std::size_t size) {
    if (!fd_.IsOpen()) ThrowNotOpen();
    if (used_ + size > kBufferSize) Flush();
    return buffer_.get() + used_;
  }
  // `end` is one past the last byte written since BeginLines.
  void EndLines(const char* end) noexcept { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Writes what is buffered and closes the file; raises when either fails.
  void Close();

  // Closes without writing what is buffered and removes the file, unless it
  // was closed successfully. Never raises: it is the clean-up after a failure
  // that is already being reported.
  void Discard() noexcept;

  bool IsOpen() const noexcept { return fd_.IsOpen(); }

 private:
  void WriteLineSlow(std::string_view text);
  void Flush();
  [[noreturn]] void ThrowNotOpen() const;
  void Release() noexcept;

  const FdCalls& calls_;
  UniqueFd fd_;
  std::string path_;  // for messages and for Discard
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool pendingRemoval_ = false;  // created and not yet closed successfully
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace dravik
