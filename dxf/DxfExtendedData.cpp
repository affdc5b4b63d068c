/*
 * Gathers one record's lines in a single string, which Start overwrites, so Start has to come
 * before the record's first AddField.
 */
#include "dxf/DxfExtendedData.h"

#include "rtl/CodePageChars.h"

namespace dravik {

void DxfExtendedData::Start() {
  lines_.assign("1001\r\n").append(kDxfApplicationName).append("\r\n");
}

void DxfExtendedData::AddField(std::string_view name, std::string_view value) {
  lines_.append("1000\r\n");
  const std::size_t start = lines_.size();
  lines_.append(name).append("=").append(value);
  if (lines_.size() - start > kMaxStringBytes) {
    const std::string_view text = std::string_view(lines_).substr(start);
    std::size_t kept = 0;
    // Name, "=" and value share the limit: with 254 bytes kept, a double-byte character would make
    // 256, so the text ends at 254.
    while (kept < text.size()) {
      const std::size_t length = CodePageCharLength(codePage_, text.substr(kept));
      if (kept + length > kMaxStringBytes) break;
      kept += length;
    }
    lines_.resize(start + kept);
  }
  lines_.append("\r\n");
}

}  // namespace dravik
