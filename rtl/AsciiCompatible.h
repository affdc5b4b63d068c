// Whether an encoding spells ASCII's letters and digits as ASCII does. The
// run puts ASCII text (layer prefixes, record numbers, "_") beside the
// table's bytes, so an encoding of two or four bytes a character (UTF-16,
// UTF-32) or another alphabet's bytes (EBCDIC) cannot be a table's.
#pragma once

#include "rtl/TextEncoding.h"

namespace dravik {

// Raises EInOutError when no file handle is left to load the converter with.
bool IsAsciiCompatible(const TextEncoding& encoding);

}  // namespace dravik
