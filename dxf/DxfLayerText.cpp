#include "dxf/DxfLayerText.h"

#include <algorithm>
#include <array>

#include "rtl/AsciiCompatible.h"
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

// Line breaks, tabs and the other control characters, which a label drops;
// an attribute drops the line breaks alone.
template <typename Rule>
bool IsDropped(char32_t c, Rule rule) {
  if (rule == Rule::kAttribute) return c == '\r' || c == '\n';
  return c < 0x20 || c == 0x7F;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// U+ and the code point's hex digits, at least four (U+00E9, U+1F600).
void AppendCodePoint(char32_t c, std::string& out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "U+";
  int shift = 12;
  while (shift < 28 && (c >> (shift + 4)) != 0) shift += 4;
  for (; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
}

// A character the drawing's code page lacks. In text, DXF's escape \\U+XXXX,
// which covers the Basic Multilingual Plane only ("_" beyond it). A layer
// name may not hold the escape's backslash (AutoCAD refuses it in a symbol
// table name): there the character is named by its code point alone, which
// keeps names that differ in it apart.
void AppendLacking(char32_t c, bool layerName, std::string& out) {
  if (layerName) {
    AppendCodePoint(c, out);
  } else if (c <= 0xFFFF) {
    out.push_back('\\');
    AppendCodePoint(c, out);
  } else {
    out.push_back('_');
  }
}

}  // namespace

DxfLayerText::DxfLayerText(const TextEncoding& encoding)
    : namesIconvName_(encoding.iconvName),
      codePage_(encoding.drawingCodePage),
      codePageName_("ANSI_" + std::to_string(encoding.drawingCodePage)),
      keepsAscii_(IsAsciiCompatible(encoding)) {
  if (!encoding.copiedRaw) {
    decoder_ = std::make_unique<CodePointDecoder>(encoding.iconvName);
    encoder_ = std::make_unique<CodePageEncoder>(codePage_);
  }
}

std::string DxfLayerText::TypedNamePart(std::string_view utf8) const {
  std::u32string codePoints;
  CodePointDecoder("UTF-8").Decode(utf8, codePoints);
  CodePageEncoder encoder(namesIconvName_);
  std::string out;
  for (const char32_t c : codePoints) {
    if (c == CodePointDecoder::kInvalid) {
      out.push_back('_');
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (!encoder.Encode(c, out)) {
      AppendLacking(c, true, out);
    }
  }
  return out;
}

void DxfLayerText::Clean(std::string_view layerName, std::string& out) {
  if (decoder_ && !(keepsAscii_ && IsAscii(layerName))) {
    Convert(layerName, Rule::kLayerName, out);
  } else {
    CleanCopied(layerName, out);
  }
  // A layer needs a name: a blank one is the drawing's own layer.
  if (out.empty()) out.assign(kDefaultLayerName);
}

void DxfLayerText::Value(std::string_view value, ValueKind kind, std::string& out) {
  const Rule rule = kind == ValueKind::kLabel ? Rule::kLabel : Rule::kAttribute;
  if (decoder_ && !(keepsAscii_ && IsAscii(value))) {
    Convert(value, rule, out);
  } else {
    ValueCopied(value, rule, out);
  }
}

// Character by character, like a layer name.
void DxfLayerText::ValueCopied(std::string_view value, Rule rule, std::string& out) const {
  const std::string_view text = Trim(value);
  const bool hasControl = std::any_of(text.begin(), text.end(), [rule](char c) {
    return IsDropped(static_cast<unsigned char>(c), rule);
  });
  if (!hasControl && !MayHoldCutCharacter(text)) {
    out.assign(text);
    return;
  }
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    const std::size_t length = CodePageCharLength(codePage_, rest);
    if (length != 1) {
      out.append(rest.substr(0, length));
    } else if (IsCutLeadByte(codePage_, rest)) {
      out.push_back('_');
    } else if (!IsDropped(static_cast<unsigned char>(text[i]), rule)) {
      out.push_back(text[i]);
    }
    i += length;
  }
}

// Character by character: the second byte of a double-byte character is
// never taken for a character of its own, and a lead byte without its second
// byte is no character.
void DxfLayerText::CleanCopied(std::string_view layerName, std::string& out) const {
  const std::string_view text = Trim(layerName);
  out.assign(text);
  if (!HoldsMended(text) && !MayHoldCutCharacter(text)) return;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    const std::size_t length = CodePageCharLength(codePage_, rest);
    if (length == 1 &&
        (IsMended(static_cast<unsigned char>(text[i])) || IsCutLeadByte(codePage_, rest))) {
      out[i] = '_';
    }
    i += length;
  }
}

// Only a double-byte code page has characters that can be cut, and only text
// beyond ASCII holds one.
bool DxfLayerText::MayHoldCutCharacter(std::string_view text) const {
  return IsDoubleByteCodePage(codePage_) && !IsAscii(text);
}

void DxfLayerText::Convert(std::string_view text, Rule rule, std::string& out) {
  decoder_->Decode(text, codePoints_);
  auto first = codePoints_.begin();
  auto last = codePoints_.end();
  while (first != last && *first <= 32) ++first;
  while (last != first && *(last - 1) <= 32) --last;
  out.clear();
  for (auto it = first; it != last; ++it) {
    const char32_t c = *it;
    if (rule != Rule::kLayerName && IsDropped(c, rule)) continue;
    if (c == CodePointDecoder::kInvalid || (rule == Rule::kLayerName && IsMended(c))) {
      out.push_back('_');
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (!encoder_->Encode(c, out)) {
      AppendLacking(c, rule == Rule::kLayerName, out);
    }
  }
}

}  // namespace dravik
