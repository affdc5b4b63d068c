/*
 * Finds the CRS text beside a shapefile, and tells a geographic CRS by its leading keyword alone,
 * without parsing the rest.
 */
#include "convert/coords/PrjFile.h"

#include <cctype>
#include <cerrno>

#include "convert/ConversionError.h"
#include "convert/shapefile/ShapefileParts.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"

namespace dravik {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

std::optional<CrsText> ReadPrjFile(const std::string& baseName) {
  for (const std::string& path : PartPaths(baseName, ".prj")) {
    const OpenedInput input = OpenRegularInput(path);
    // Only a missing file moves on to the next spelling of the extension; one that exists but
    // fails to open throws, so it is not mistaken for an absent .prj.
    if (input.error == ENOENT) continue;
    if (input.error != 0) throw EInOutError::FromErrno(input.error, IoOperation::kOpen, path);
    if (!input.regular) throw EConversionError(".prj ファイルが通常のファイルではありません", path);
    std::optional<std::string> text = ReadSmallFile(input.fd, kPrjFileLimit, path);
    if (!text) throw EConversionError(".prj ファイルが大きすぎます", path);
    return CrsText{std::move(*text), path};
  }
  return std::nullopt;
}

bool IsGeographicWkt(std::string_view wkt) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The mark is not among the blanks skipped below; left in place it would join the keyword and no
  // comparison would match.
  if (wkt.substr(0, kByteOrderMark.size()) == kByteOrderMark) wkt.remove_prefix(3);
  const std::size_t start = wkt.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  const std::size_t end = wkt.find_first_of("[(", start);
  if (end == std::string_view::npos) return false;
  // `PROJCS["A",GEOGCS[...` gives PROJCS, so a GEOGCS nested in a projected system does not count.
  const std::string keyword = UpperAscii(wkt.substr(start, end - start));
  return keyword == "GEOGCS" || keyword == "GEOGCRS" || keyword == "GEOGRAPHICCRS";
}

}  // namespace dravik
