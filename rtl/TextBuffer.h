// Lines built in memory, to be written out later in one piece. The same
// interface as TextFileWriter's for building lines, but the buffer grows
// instead of being handed to the system when it is full.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace dravik {

// Copies `text` to `out`, in room taken with BeginLines, and returns the end
// of the copy.
inline char* AppendText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

class TextBuffer {
 public:
  // Room for `size` bytes of whole lines, CR LF included, handed over with
  // EndLines.
  char* BeginLines(std::size_t size) {
    if (capacity_ - size_ < size) Grow(size);
    return data_.get() + size_;
  }
  // `end` is one past the last byte written since BeginLines.
  void EndLines(const char* end) noexcept { size_ = static_cast<std::size_t>(end - data_.get()); }

  // Appends `text` and CR LF.
  void WriteLine(std::string_view text);
  // Appends `lines`, whole lines with their CR LF.
  void Write(std::string_view lines) {
    if (lines.empty()) return;
    EndLines(AppendText(BeginLines(lines.size()), lines));
  }

  std::string_view View() const noexcept { return {data_.get(), size_}; }
  std::size_t Size() const noexcept { return size_; }
  // Room for `size` bytes in all, taken at once instead of growing to it.
  void Reserve(std::size_t size) {
    if (capacity_ < size) Grow(size - size_);
  }

  // Empties the buffer and keeps its room for the next lines.
  void Clear() noexcept { size_ = 0; }

 private:
  void Grow(std::size_t size);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace dravik
