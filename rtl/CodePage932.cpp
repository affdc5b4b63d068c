#include "rtl/CodePage932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace dravik {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // `skip` tells how many input bytes an unconvertible character takes.
  template <typename Skip>
  std::string Convert(std::string_view text, Skip skip) {
    std::string out;
    out.reserve(text.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char chunk[256];
    while (inLeft > 0) {
      char* o = chunk;
      size_t oLeft = sizeof chunk;
      size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
      out.append(chunk, static_cast<size_t>(o - chunk));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ (no form in the target, or a broken sequence) or EINVAL (cut
      // short at the end).
      size_t n = std::min(inLeft, skip(std::string_view(in, inLeft)));
      in += n;
      inLeft -= n;
      out.push_back('?');
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

size_t Cp932CharLength(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (!lead || s.size() < 2) return 1;
  auto t = static_cast<unsigned char>(s[1]);
  bool trail = (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
  return trail ? 2 : 1;
}

size_t Utf8CharLength(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  size_t i = 1;
  while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view text) {
  return Converter("UTF-8", "CP932").Convert(text, Cp932CharLength);
}

std::string Utf8ToCp932(std::string_view text) {
  return Converter("CP932", "UTF-8").Convert(text, Utf8CharLength);
}

}  // namespace dravik
