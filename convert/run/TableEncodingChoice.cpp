/*
 * Settles the encoding of the attribute table's text: a given name goes before the table's own
 * declaration, and either must pass CheckTableEncoding.
 */
#include "convert/run/TableEncodingChoice.h"

#include <optional>
#include <utility>

#include "convert/ConversionError.h"
#include "rtl/AsciiCompatible.h"

namespace dravik {

TextEncoding ChooseTableEncoding(const std::string& given, const AttributeTable& table,
                                 const std::string& tablePath) {
  TextEncoding encoding;
  if (given.empty()) {
    const std::optional<std::string> declared = table.DeclaredCodePage();
    encoding = DeclaredTextEncoding(declared ? declared->c_str() : nullptr);
  } else {
    std::optional<TextEncoding> recognised = RecogniseTextEncoding(given);
    // An unknown name ends the choice here; it does not fall back to what the table declares.
    if (!recognised) throw EConversionError("文字コードが不明です: " + given, tablePath);
    encoding = std::move(*recognised);
  }
  CheckTableEncoding(encoding, tablePath);
  return encoding;
}

void CheckTableEncoding(const TextEncoding& encoding, const std::string& tablePath) {
  if (!IsAsciiCompatible(encoding)) {
    throw EConversionError(
        "属性テーブルの文字コード " + encoding.name + " は ASCII と互換でないため使えません",
        tablePath);
  }
}

bool DeclaresNoEncoding(const AttributeTable& table) {
  const std::optional<std::string> declared = table.DeclaredCodePage();
  // The whole text is compared: "LDID/87" gives true, while "LDID/8" or another declared name
  // gives false.
  return !declared || *declared == "LDID/0" || *declared == "LDID/87";
}

}  // namespace dravik
