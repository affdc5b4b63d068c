// The "%d" text of a number that mostly rises by one from one call to the
// next, such as the record numbers of a run: kept, and counted up digit by
// digit instead of converted anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rtl/NumberFormat.h"

namespace dravik {

class RunningNumberText {
 public:
  // Writes the text of `value` at `out` (kMaxIntText bytes), as AppendInt
  // does, and returns the end of the text.
  char* Append(char* out, std::int64_t value) {
    if (counting_ && value == next_) {
      CountUp();
    } else {
      length_ = static_cast<std::size_t>(AppendInt(digits_, value) - digits_);
    }
    // Only a value from 0 on counts up the same way next time.
    counting_ = value >= 0 && value < INT64_MAX;
    next_ = value + (counting_ ? 1 : 0);
    std::memcpy(out, digits_, sizeof digits_);  // a fixed size copies fastest
    return out + length_;
  }

 private:
  void CountUp() {
    std::size_t i = length_;
    while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
    if (i > 0) {
      ++digits_[i - 1];
      return;
    }
    // Every digit was a 9: one digit more.
    std::memmove(digits_ + 1, digits_, length_);
    digits_[0] = '1';
    ++length_;
  }

  char digits_[kMaxIntText] = {};
  std::size_t length_ = 0;
  bool counting_ = false;  // whether counting up gives the text of next_
  std::int64_t next_ = 0;
};

}  // namespace dravik
