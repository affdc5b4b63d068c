// Whether an encoding spells ASCII as ASCII and nothing else in ASCII's
// bytes. The run puts ASCII text (layer prefixes, record numbers, "_") beside
// the table's bytes and takes text of ASCII bytes alone as it stands, so an
// encoding of two or four bytes a character (UTF-16, UTF-32), another
// alphabet's bytes (EBCDIC), or one that shifts into other characters with
// ASCII's bytes (ISO-2022-JP, HZ, UTF-7) cannot be a table's.
#pragma once

#include "rtl/TextEncoding.h"

namespace dravik {

// False too for an encoding iconv cannot convert. Raises EInOutError when no
// file handle is left to load the converter with.
bool IsAsciiCompatible(const TextEncoding& encoding);

}  // namespace dravik
