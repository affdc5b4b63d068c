// An attribute table's text to and from UTF-8, the program's own text: field
// names for the log, and the layer field name the user typed.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Iconv.h"
#include "rtl/TextEncoding.h"

namespace dravik {

class TableText {
 public:
  explicit TableText(const TextEncoding& encoding);

  // A character that does not convert becomes "?".
  std::string ToUtf8(std::string_view text);

  struct Encoded {
    std::string text;  // a character the table cannot hold is "?"
    bool exact;        // every character converted
  };
  Encoded FromUtf8(std::string_view text);

 private:
  Iconv::SkipLength tableCharLength_;
  Iconv toUtf8_;
  Iconv fromUtf8_;
};

}  // namespace dravik
