// The encoding of an attribute table's text, recognised from the names that
// real files declare it by (a .cpg file's text, or "LDID/<n>" from the dBase
// language byte), and the Windows code page its text takes in a drawing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik {

struct TextEncoding {
  // As declared or given, for the log; empty when nothing was declared.
  std::string name;
  // What iconv calls the table's encoding.
  std::string iconvName;
  // The Windows code page of the drawing's text.
  int drawingCodePage = 932;
  // The table's bytes are already in that code page and are copied as they
  // are; otherwise each character is converted.
  bool copiedRaw = true;

  // Code page 932 copied as it is: what a table declaring nothing gets.
  bool IsCodePage932() const { return copiedRaw && drawingCodePage == 932; }
};

// Code page 932, the system code page of this program's users.
TextEncoding CodePage932Encoding();

// The encoding a name stands for: a code page number ("1252", "65001"), a
// Windows, ANSI, IBM or ISO name ("CP1252", "ANSI 1251", "ISO 8859-1",
// "88591"), a common name ("UTF-8", "Shift_JIS", "BIG5", "GBK"), "LDID/<n>",
// or any other name iconv knows. Nothing for a name none of these fits.
std::optional<TextEncoding> RecogniseTextEncoding(std::string_view name);

// What a table declares, as shapelib reports it (null: nothing); code page
// 932 for nothing and for what is not recognised.
TextEncoding DeclaredTextEncoding(const char* declared);

// The code page that a dBase language driver ID (a .dbf's byte 29) stands
// for; 932 for 87, "ANSI", the system code page. Nothing for an ID without
// one, 0 (nothing declared) among them.
std::optional<int> LanguageDriverCodePage(int id);

// What iconv calls a Windows code page.
std::string CodePageIconvName(int codePage);

// A few of the accepted names, for messages.
std::string_view AcceptedEncodingExamples();

}  // namespace dravik
