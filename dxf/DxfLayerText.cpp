#include "dxf/DxfLayerText.h"

#include <algorithm>
#include <array>

#include "rtl/CodePageChars.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

// What a layer name may not hold: AutoCAD's refused characters, and the line
// breaks that would split the file's group/value lines.
constexpr std::string_view kMended = "<>/\\\":;?*|=`\r\n";

constexpr std::array<bool, 0x80> MendedTable() {
  std::array<bool, 0x80> table{};
  for (const char c : kMended) table[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr std::array<bool, 0x80> kMendedTable = MendedTable();

bool IsMended(char32_t c) {
  return c < 0x80 && kMendedTable[c];
}

// The usual name holds none: one pass over its bytes.
bool HoldsMended(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return IsMended(static_cast<unsigned char>(c)); });
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AppendEscape(char32_t c, std::string& out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
}

}  // namespace

DxfLayerText::DxfLayerText(const TextEncoding& encoding)
    : codePage_(encoding.drawingCodePage),
      codePageName_("ANSI_" + std::to_string(encoding.drawingCodePage)) {
  if (!encoding.copiedRaw) {
    decoder_ = std::make_unique<CodePointDecoder>(encoding.iconvName);
    encoder_ = std::make_unique<CodePageEncoder>(codePage_);
  }
}

void DxfLayerText::Clean(std::string_view layerName, std::string& out) {
  if (decoder_ && !(decoder_->IsAsciiCompatible() && IsAscii(layerName))) {
    CleanConverted(layerName, out);
  } else {
    CleanCopied(layerName, out);
  }
  // A layer needs a name: a blank one is the drawing's own layer.
  if (out.empty()) out.assign(kDefaultLayerName);
}

// Character by character: the second byte of a double-byte character is
// never taken for a character of its own.
void DxfLayerText::CleanCopied(std::string_view layerName, std::string& out) const {
  const std::string_view text = Trim(layerName);
  out.assign(text);
  if (!HoldsMended(text)) return;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CodePageCharLength(codePage_, text.substr(i));
    if (length == 1 && IsMended(static_cast<unsigned char>(text[i]))) out[i] = '_';
    i += length;
  }
}

void DxfLayerText::CleanConverted(std::string_view layerName, std::string& out) {
  decoder_->Decode(layerName, codePoints_);
  auto first = codePoints_.begin();
  auto last = codePoints_.end();
  while (first != last && *first <= 32) ++first;
  while (last != first && *(last - 1) <= 32) --last;
  out.clear();
  for (auto it = first; it != last; ++it) {
    const char32_t c = *it;
    if (c == CodePointDecoder::kInvalid || IsMended(c)) {
      out.push_back('_');
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (!encoder_->Encode(c, out)) {
      // DXF escapes a character of the Basic Multilingual Plane only.
      if (c <= 0xFFFF) {
        AppendEscape(c, out);
      } else {
        out.push_back('_');
      }
    }
  }
}

}  // namespace dravik
