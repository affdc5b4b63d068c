// Number text read back: what C's atof() gives in the "C" locale, whatever
// the process's locale, as the attribute table's numbers are written.
#pragma once

#include <optional>
#include <string_view>

namespace dravik {

// The number at the start of `text` after blanks and tabs, as atof() reads
// it with a full stop for the decimal point: 0 when there is none. Text
// after the number is ignored; so is everything from a NUL on.
double AtofClassic(std::string_view text);

// The decimal number that `text` is, whole: digits with an optional sign,
// full stop and exponent ("1000", "0.5", "1e3"), nothing before or after
// it. Nothing for any other text.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace dravik
