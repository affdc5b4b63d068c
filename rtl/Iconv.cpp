#include "rtl/Iconv.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "rtl/InOutError.h"

namespace dravik {
namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// iconv_open loads its converters from files and reports every failure as
// EINVAL. A descriptor that cannot be had tells a shortage of file handles,
// the real cause to report, from a name that iconv does not know.
void RaiseIfOutOfFileHandles() {
  const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
    return;
  }
  if (errno == EMFILE || errno == ENFILE)
    throw EInOutError::FromErrno(errno, IoOperation::kOpen, "");
}

}  // namespace

Iconv::Iconv(const std::string& to, const std::string& from)
    : cd_(iconv_open(to.c_str(), from.c_str())) {
  if (cd_ == kNoDescriptor) {
    RaiseIfOutOfFileHandles();
    throw std::runtime_error("iconv cannot convert " + from + " to " + to);
  }
}

Iconv::~Iconv() {
  iconv_close(cd_);
}

bool Iconv::Knows(const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == kNoDescriptor) {
    RaiseIfOutOfFileHandles();
    return false;
  }
  iconv_close(cd);
  return true;
}

void Iconv::Reset() {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}

std::string Iconv::Convert(std::string_view text, const SkipLength& skip,
                           std::string_view replacement) {
  std::string out;
  out.reserve(text.size() * 3 / 2 + 4);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char chunk[256];
  Reset();
  while (inLeft > 0) {
    char* o = chunk;
    std::size_t oLeft = sizeof chunk;
    const std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
    out.append(chunk, static_cast<std::size_t>(o - chunk));
    if (r != kFailed || errno == E2BIG) continue;
    // EILSEQ (no form in the target, or a broken sequence) or EINVAL (cut
    // short at the end).
    const std::size_t n = std::clamp<std::size_t>(skip(std::string_view(in, inLeft)), 1, inLeft);
    in += n;
    inLeft -= n;
    out.append(replacement);
    Reset();
  }
  // Whatever a stateful target still owes (a shift back, for instance).
  char* o = chunk;
  std::size_t oLeft = sizeof chunk;
  iconv(cd_, nullptr, nullptr, &o, &oLeft);
  out.append(chunk, static_cast<std::size_t>(o - chunk));
  return out;
}

bool Iconv::ConvertExactly(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char chunk[64];
  Reset();
  for (;;) {
    char* o = chunk;
    std::size_t oLeft = sizeof chunk;
    const std::size_t r = inLeft > 0 ? iconv(cd_, &in, &inLeft, &o, &oLeft)
                                     : iconv(cd_, nullptr, nullptr, &o, &oLeft);
    out.append(chunk, static_cast<std::size_t>(o - chunk));
    if (r == kFailed && errno != E2BIG) {
      out.resize(start);
      Reset();
      return false;
    }
    if (r != kFailed && inLeft == 0 && o == chunk) return true;
  }
}

}  // namespace dravik
