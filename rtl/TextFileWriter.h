// Buffered text output, written strictly forward into an AtomicFileOutput.
// Every call tests its result at once and raises EInOutError; lines end with
// CR LF.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/AtomicFileOutput.h"
#include "rtl/FdIo.h"

namespace dravik {

class TextFileWriter {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  // Blocks from this size on are written from where they are: a copy would
  // cost more than the extra system call.
  static constexpr std::size_t kDirectBlockSize = 64 * 1024;

  // `calls` makes the system calls; tests hand in their own.
  explicit TextFileWriter(const FdCalls& calls = SystemFdCalls());
  ~TextFileWriter() = default;  // discards an unfinished file without raising
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Starts a new file that takes the place of `path` once it is closed,
  // handed to the disk on the way (AtomicFileOutput::ForPath); until then the
  // file at `path` stays as it was. On failure the error is raised. `stop`
  // ends a wait for a FIFO's reader (ForPath).
  void Create(const std::string& path, const std::atomic<bool>* stop = nullptr);
  // Starts writing into `output`.
  void Create(AtomicFileOutput output);

  // Appends `text` and CR LF. A failed hand-over of the buffer to the system
  // raises here.
  void WriteLine(std::string_view text) {
    if (used_ + text.size() + 2 > kBufferSize) {
      WriteLineSlow(text);
      return;
    }
    if (!output_) ThrowNotOpen();
    char* at = buffer_.get() + used_;
    if (!text.empty()) std::char_traits<char>::copy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    used_ += text.size() + 2;
  }

  // Appends bytes of whole lines built elsewhere. A large block is handed to
  // the system at once, after what is buffered, without a copy.
  void WriteBlock(std::string_view bytes) {
    if (bytes.size() >= kDirectBlockSize || used_ + bytes.size() > kBufferSize) {
      WriteBlockSlow(bytes);
      return;
    }
    if (!output_) ThrowNotOpen();
    if (!bytes.empty())
      std::char_traits<char>::copy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  // Room for `size` bytes (at most kBufferSize) of whole lines that the
  // caller builds straight in the buffer, CR LF included, and hands over with
  // EndLines. When the buffer lacks the room it is handed to the system
  // first, which may raise like WriteLine.
  char* BeginLines(std::size_t size) {
    if (!output_) ThrowNotOpen();
    if (used_ + size > kBufferSize) Flush();
    return buffer_.get() + used_;
  }
  // `end` is one past the last byte written since BeginLines.
  void EndLines(const char* end) noexcept { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Writes what is buffered, closes the file and puts it in place. When any
  // of it fails the error is raised, the file is discarded and the path
  // keeps what it held before. Returns 0, or the errno of the folder's sync
  // when the file is in place but its folder could not be handed to the disk
  // (AtomicFileOutput::Commit).
  [[nodiscard]] int Close();

  // Drops an unfinished file without writing what is buffered: the path
  // keeps what it held before. Never raises: it is the clean-up after a
  // failure that is already being reported, or after a cancel.
  void Discard() noexcept;

  // Puts `bytes` in place of as many written from `offset` on, before the
  // end of what is written: text left room for earlier, filled in once it is
  // known. A failed write raises like WriteLine.
  void Overwrite(std::uint64_t offset, std::string_view bytes);

  bool IsOpen() const noexcept { return output_.has_value(); }
  // Bytes written since Create, those still in the buffer included.
  std::uint64_t BytesWritten() const noexcept { return flushed_ + used_; }

 private:
  void WriteLineSlow(std::string_view text);
  void WriteBlockSlow(std::string_view bytes);
  void Flush();
  [[noreturn]] void ThrowNotOpen() const;

  const FdCalls& calls_;
  std::optional<AtomicFileOutput> output_;
  std::string path_;  // for messages
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
};

}  // namespace dravik
