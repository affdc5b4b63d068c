// Layer names as a drawing holds them: in the drawing's code page, without
// blanks and control characters at either end, and with "_" for each line
// break inside and for each character CAD programs refuse in a layer name
// (< > / \ " : ; ? * | = and the backquote). A character the drawing's code
// page lacks is written as DXF's escape \U+XXXX. A blank name is layer 0.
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

  // Replaces `out` with the drawing's text of `layerName`; a name that is
  // blank becomes kDefaultLayerName.
  void Clean(std::string_view layerName, std::string& out);

  // Whether ASCII text is the drawing's text as it stands: true unless the
  // names come in an encoding that spells ASCII otherwise.
  bool KeepsAscii() const { return !decoder_ || decoder_->IsAsciiCompatible(); }

 private:
  void CleanCopied(std::string_view layerName, std::string& out) const;
  void CleanConverted(std::string_view layerName, std::string& out);

  int codePage_;
  std::string codePageName_;
  // Both null when the names are in the drawing's code page already.
  std::unique_ptr<CodePointDecoder> decoder_;
  std::unique_ptr<CodePageEncoder> encoder_;
  std::u32string codePoints_;
};

}  // namespace dravik
