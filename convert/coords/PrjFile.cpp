#include "convert/coords/PrjFile.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>

#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

constexpr std::size_t kReadChunk = 4096;

std::string ReadWhole(const UniqueFd& fd, const std::string& path) {
  std::string text;
  for (;;) {
    const std::size_t size = text.size();
    text.resize(size + kReadChunk);
    const ssize_t n = PreadAll(SystemFdCalls(), fd.Get(), text.data() + size, kReadChunk,
                               static_cast<off_t>(size));
    if (n < 0) throw EInOutError::FromErrno(errno, IoOperation::kRead, path);
    text.resize(size + static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < kReadChunk) return text;
  }
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

std::optional<CrsText> ReadPrjFile(const std::string& baseName) {
  for (const char* extension : {".prj", ".PRJ"}) {
    const std::string path = baseName + extension;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) {
      if (errno == ENOENT) continue;
      throw EInOutError::FromErrno(errno, IoOperation::kOpen, path);
    }
    return CrsText{ReadWhole(fd, path), path};
  }
  return std::nullopt;
}

bool HasGeographicPrjFile(const std::string& baseName) noexcept {
  try {
    const std::optional<CrsText> prj = ReadPrjFile(baseName);
    return prj && IsGeographicWkt(prj->text);
  } catch (...) {
    return false;  // advice only: an unreadable .prj gives none
  }
}

bool IsGeographicWkt(std::string_view wkt) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (wkt.substr(0, kByteOrderMark.size()) == kByteOrderMark) wkt.remove_prefix(3);
  const std::size_t start = wkt.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  const std::size_t end = wkt.find_first_of("[(", start);
  if (end == std::string_view::npos) return false;
  const std::string keyword = UpperAscii(wkt.substr(start, end - start));
  return keyword == "GEOGCS" || keyword == "GEOGCRS" || keyword == "GEOGRAPHICCRS";
}

}  // namespace dravik
