// Layer names as a drawing holds them: in the drawing's code page, without
// blanks and control characters at either end, and with "_" for each line
// break inside and for each character CAD programs refuse in a layer name
// (< > / \ " : ; ? * | = and the backquote). A character the drawing's code
// page lacks is written as U+ and its code point's hex digits, at least four
// (U+00E9): DXF's escape \U+XXXX would put a refused backslash into the
// name. A byte that is no character (of a broken sequence, or a lead byte
// whose second byte is missing) is "_". A blank name is layer 0.
//
// Values (labels, attributes) follow the same rules, except that they may
// hold any character: nothing becomes "_" but a byte that is no character,
// a character the code page lacks is DXF's escape \U+XXXX ("_" beyond the
// Basic Multilingual Plane), and a blank value stays empty. A label drops
// every control character; an attribute only the line breaks, which would
// end its line in the file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rtl/CodePoints.h"
#include "rtl/TextEncoding.h"

namespace dravik {

// The layer every drawing has, which takes what has no name of its own.
inline constexpr std::string_view kDefaultLayerName = "0";

class DxfLayerText {
 public:
  // Names handed over in `encoding`, the attribute table's.
  explicit DxfLayerText(const TextEncoding& encoding = CodePage932Encoding());

  // The drawing's $DWGCODEPAGE, such as "ANSI_932".
  const std::string& CodePageName() const { return codePageName_; }
  // The drawing's code page.
  int CodePage() const { return codePage_; }

  // Replaces `out` with the drawing's text of `layerName`; a name that is
  // blank becomes kDefaultLayerName.
  void Clean(std::string_view layerName, std::string& out);

  // `utf8`, a part of a layer name the user typed (a prefix, a layer), in
  // the names' encoding as they are handed over, with each character that
  // encoding lacks as the stand-in Clean writes for one the drawing lacks
  // (U+XXXX), and "_" for a byte that is no UTF-8.
  std::string TypedNamePart(std::string_view utf8) const;

  enum class ValueKind { kLabel, kAttribute };
  // Replaces `out` with the drawing's text of a value: trimmed, control
  // characters (an attribute's line breaks) dropped; empty when nothing is
  // left.
  void Value(std::string_view value, ValueKind kind, std::string& out);

  // Whether ASCII text is the drawing's text as it stands: true unless the
  // names come in an encoding that spells ASCII otherwise.
  bool KeepsAscii() const { return keepsAscii_; }

 private:
  enum class Rule { kLayerName, kLabel, kAttribute };
  void CleanCopied(std::string_view layerName, std::string& out) const;
  bool MayHoldCutCharacter(std::string_view text) const;
  void ValueCopied(std::string_view value, Rule rule, std::string& out) const;
  void Convert(std::string_view text, Rule rule, std::string& out);

  std::string namesIconvName_;  // what iconv calls the names' encoding
  int codePage_;
  std::string codePageName_;
  bool keepsAscii_;
  // Both null when the names are in the drawing's code page already.
  std::unique_ptr<CodePointDecoder> decoder_;
  std::unique_ptr<CodePageEncoder> encoder_;
  std::u32string codePoints_;
};

}  // namespace dravik
