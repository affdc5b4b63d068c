// The encoding in which a run reads the attribute table's text.
#pragma once

#include <string>

#include "convert/shapefile/AttributeTable.h"
#include "rtl/TextEncoding.h"

namespace dravik {

// `given` (any name RecogniseTextEncoding takes) or, when it is empty, what
// the table declares. Raises EConversionError naming `tablePath` for a name
// that is not recognised, or for an encoding that does not spell ASCII as
// ASCII (CheckTableEncoding).
TextEncoding ChooseTableEncoding(const std::string& given, const AttributeTable& table,
                                 const std::string& tablePath);

// Raises EConversionError naming the encoding and `tablePath` for an
// encoding that is not ASCII-compatible (IsAsciiCompatible: UTF-16, EBCDIC,
// ISO-2022-JP, HZ, ...): the run puts ASCII beside the table's text.
void CheckTableEncoding(const TextEncoding& encoding, const std::string& tablePath);

// Whether the table declares no encoding of its own: nothing, or a language
// byte of 0 or 87 (the system's code page), which the run reads as code page
// 932 by default rather than by the table's word.
bool DeclaresNoEncoding(const AttributeTable& table);

}  // namespace dravik
