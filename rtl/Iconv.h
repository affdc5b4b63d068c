// One iconv conversion descriptor, closed on every path. Not shared: iconv
// keeps state between calls, so each user holds its own.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dravik {

class Iconv {
 public:
  // Raises std::runtime_error when iconv knows one of the names not, and
  // EInOutError when no file handle is left to load the converter with.
  Iconv(const std::string& to, const std::string& from);
  ~Iconv();
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Whether iconv can convert from `from` to `to`. Raises EInOutError when
  // no file handle is left to load the converter with.
  static bool Knows(const std::string& to, const std::string& from);

  // How many input bytes a character takes that cannot be converted; called
  // with the rest of the input, never empty.
  using SkipLength = std::function<std::size_t(std::string_view rest)>;

  // Converts the whole text; each character that has no form in the target,
  // or is no character of the source, becomes `replacement`.
  std::string Convert(std::string_view text, const SkipLength& skip, std::string_view replacement);

  // Appends the conversion of the whole text to `out`; false, with `out`
  // unchanged, when any of it does not convert.
  bool ConvertExactly(std::string_view text, std::string& out);

 private:
  void Reset();

  iconv_t cd_;
};

}  // namespace dravik
