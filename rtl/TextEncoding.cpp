#include "rtl/TextEncoding.h"

#include <cctype>
#include <string>

#include "rtl/CodePageChars.h"
#include "rtl/Iconv.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

// iconv's name for the code points the conversions go through.
constexpr const char* kCodePoints = "UTF-32LE";

// The Windows code pages that DXF names (ANSI_<n>): text in them goes into a
// drawing as it is.
bool IsDrawingCodePage(int codePage) {
  return codePage == 874 || IsDoubleByteCodePage(codePage) ||
         (codePage >= 1250 && codePage <= 1258);
}

TextEncoding CopiedRaw(int codePage) {
  return {"", CodePageIconvName(codePage), codePage, true};
}

TextEncoding Converted(std::string iconvName, int drawingCodePage) {
  return {"", std::move(iconvName), drawingCodePage, false};
}

bool IconvKnows(const std::string& name) {
  return Iconv::Knows(kCodePoints, name) && Iconv::Knows(name, "UTF-8");
}

// ISO 8859 part `part`: Latin-1 goes into code page 1252, which holds all of
// its letters; the others into code page 932.
std::optional<TextEncoding> FromIso8859(int part) {
  if (part == 1) return Converted("ISO-8859-1", 1252);
  const std::string name = "ISO-8859-" + std::to_string(part);
  if (part < 2 || part > 16 || !IconvKnows(name)) return std::nullopt;
  return Converted(name, 932);
}

std::optional<TextEncoding> FromCodePage(int codePage) {
  if (IsDrawingCodePage(codePage)) return CopiedRaw(codePage);
  switch (codePage) {
    // The DOS pages of Western and Central Europe go into their Windows pages.
    case 437:
      return Converted("CP437", 1252);
    case 850:
      return Converted("CP850", 1252);
    case 852:
      return Converted("CP852", 1250);
    case 65001:
      return Converted("UTF-8", 932);
    case 10000:
      return Converted("MACINTOSH", 932);
    case 10029:
      return Converted("MAC-CENTRALEUROPE", 932);
    case 20866:
      return Converted("KOI8-R", 932);
    case 21866:
      return Converted("KOI8-U", 932);
    // Windows' numbers of the encodings that shift with ASCII's bytes: known,
    // so that a table declaring one is refused by name (IsAsciiCompatible)
    // rather than read as code page 932. iconv may lack HZ.
    case 50220:
    case 50221:
    case 50222:
      return Converted("ISO-2022-JP", 932);
    case 50225:
      return Converted("ISO-2022-KR", 932);
    case 52936:
      return Converted("HZ", 932);
    case 65000:
      return Converted("UTF-7", 932);
    default:
      break;
  }
  if (codePage > 28590 && codePage <= 28606) return FromIso8859(codePage - 28590);
  const std::string name = "CP" + std::to_string(codePage);
  if (IconvKnows(name)) return Converted(name, 932);
  return std::nullopt;
}

// The code page of each dBase language driver ID (the ESRI table, which
// GDAL's shapefile driver follows). 87 is "ANSI", the system code page.
// tests/rtl/language_drivers.py holds each entry against GDAL's reading.
struct LanguageDriver {
  int id;
  int codePage;
};
constexpr LanguageDriver kLanguageDrivers[] = {
    {1, 437},    {2, 850},     {3, 1252},    {4, 10000},   {8, 865},    {9, 437},    {10, 850},
    {11, 437},   {13, 437},    {14, 850},    {15, 437},    {16, 850},   {17, 437},   {18, 850},
    {19, 932},   {20, 850},    {21, 437},    {22, 850},    {23, 865},   {24, 437},   {25, 437},
    {26, 850},   {27, 437},    {28, 863},    {29, 850},    {31, 852},   {34, 852},   {35, 852},
    {36, 860},   {37, 850},    {38, 866},    {55, 850},    {64, 852},   {77, 936},   {78, 949},
    {79, 950},   {80, 874},    {87, 932},    {88, 1252},   {89, 1252},  {100, 852},  {101, 866},
    {102, 865},  {103, 861},   {104, 895},   {105, 620},   {106, 737},  {107, 857},  {108, 863},
    {120, 950},  {121, 949},   {122, 936},   {123, 932},   {124, 874},  {134, 737},  {135, 852},
    {136, 857},  {150, 10007}, {151, 10029}, {152, 10006}, {200, 1250}, {201, 1251}, {202, 1254},
    {203, 1253}, {204, 1257},
};

std::optional<int> Digits(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<TextEncoding> FromLanguageDriver(std::string_view idText) {
  const std::optional<int> id = Digits(idText);
  if (!id) return std::nullopt;
  if (*id == 0) return CodePage932Encoding();  // nothing declared
  const std::optional<int> codePage = LanguageDriverCodePage(*id);
  return codePage ? FromCodePage(*codePage) : std::nullopt;
}

// Upper case, without the blanks, hyphens, underscores and full stops that
// spellings of one name differ by.
std::string Normalised(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '.') continue;
    key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return key;
}

struct NamedCodePage {
  std::string_view key;
  int codePage;
};
// Names of the sets whose bytes are those of a Windows code page, and of
// Unicode's and Latin-1's.
constexpr NamedCodePage kNamedCodePages[] = {
    {"UTF8", 65001}, {"SHIFTJIS", 932}, {"SJIS", 932},     {"MSKANJI", 932}, {"WINDOWS31J", 932},
    {"BIG5", 950},   {"GBK", 936},      {"GB2312", 936},   {"EUCCN", 936},   {"EUCKR", 949},
    {"UHC", 949},    {"KSC5601", 949},  {"LATIN1", 28591}, {"HZ", 52936},    {"HZGB2312", 52936},
};

std::optional<TextEncoding> FromNormalisedName(std::string_view key) {
  for (const NamedCodePage& n : kNamedCodePages) {
    if (n.key == key) return FromCodePage(n.codePage);
  }
  for (std::string_view iso : {"ISO8859", "8859"}) {
    if (key.starts_with(iso)) {
      const std::optional<int> part = Digits(key.substr(iso.size()));
      return part ? FromIso8859(*part) : std::nullopt;
    }
  }
  for (std::string_view prefix : {"", "CP", "ANSI", "WINDOWS", "IBM"}) {
    if (!key.starts_with(prefix)) continue;
    if (const std::optional<int> codePage = Digits(key.substr(prefix.size()))) {
      return FromCodePage(*codePage);
    }
  }
  return std::nullopt;
}

bool IsPlainName(std::string_view name) {
  for (char c : name) {
    if (c <= ' ' || c > '~' || c == '/') return false;
  }
  return true;
}

std::optional<TextEncoding> Recognise(std::string_view name) {
  constexpr std::string_view kLanguageDriverPrefix = "LDID/";
  if (name.size() > kLanguageDriverPrefix.size() &&
      Normalised(name.substr(0, kLanguageDriverPrefix.size())) == "LDID/") {
    return FromLanguageDriver(name.substr(kLanguageDriverPrefix.size()));
  }
  if (std::optional<TextEncoding> known = FromNormalisedName(Normalised(name))) return known;
  if (IsPlainName(name) && IconvKnows(std::string(name))) return Converted(std::string(name), 932);
  return std::nullopt;
}

}  // namespace

std::optional<int> LanguageDriverCodePage(int id) {
  for (const LanguageDriver& d : kLanguageDrivers) {
    if (d.id == id) return d.codePage;
  }
  return std::nullopt;
}

std::string CodePageIconvName(int codePage) {
  // iconv's "CP874" is IBM's Thai page, not Windows'.
  return codePage == 874 ? "WINDOWS-874" : "CP" + std::to_string(codePage);
}

TextEncoding CodePage932Encoding() {
  return CopiedRaw(932);
}

std::optional<TextEncoding> RecogniseTextEncoding(std::string_view name) {
  name = Trim(name);
  if (name.empty()) return std::nullopt;
  std::optional<TextEncoding> encoding = Recognise(name);
  if (encoding) encoding->name = std::string(name);
  return encoding;
}

TextEncoding DeclaredTextEncoding(const char* declared) {
  if (declared == nullptr) return CodePage932Encoding();
  return RecogniseTextEncoding(declared).value_or(CodePage932Encoding());
}

std::string_view AcceptedEncodingExamples() {
  return "UTF-8, CP1252, 1252, ANSI 1251, ISO 8859-1, 88591, Shift_JIS, 932, BIG5, GBK, CP852, "
         "KOI8-R, LDID/122";
}

}  // namespace dravik
