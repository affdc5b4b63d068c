/*
 * Grows one block of memory as lines are appended, moving the finished bytes along.
 */
#include "rtl/TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace dravik {

void TextBuffer::WriteLine(std::string_view text) {
  char* at = BeginLines(text.size() + 2);
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\r';
  at[text.size() + 1] = '\n';
  EndLines(at + text.size() + 2);
}

void TextBuffer::Grow(std::size_t size) {
  // At least doubling keeps repeated copying rare: a full 4096 bytes asked for 10 more becomes
  // 8192.
  const std::size_t capacity = std::max({size_ + size, 2 * capacity_, std::size_t{4096}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace dravik
