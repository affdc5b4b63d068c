#include "convert/run/TableEncodingChoice.h"

#include <optional>

#include "convert/ConversionError.h"

namespace dravik {

TextEncoding ChooseTableEncoding(const std::string& given, const AttributeTable& table,
                                 const std::string& tablePath) {
  if (given.empty()) {
    const std::optional<std::string> declared = table.DeclaredCodePage();
    return DeclaredTextEncoding(declared ? declared->c_str() : nullptr);
  }
  std::optional<TextEncoding> encoding = RecogniseTextEncoding(given);
  if (!encoding) throw EConversionError("文字コードが不明です: " + given, tablePath);
  return *encoding;
}

bool DeclaresNoEncoding(const AttributeTable& table) {
  const std::optional<std::string> declared = table.DeclaredCodePage();
  return !declared || *declared == "LDID/0" || *declared == "LDID/87";
}

}  // namespace dravik
