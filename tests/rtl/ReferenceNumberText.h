// A plain, slow statement of the "%W.Df" number text rules, kept beside the
// tests to check the program's fast formatter against:
//
//   1. take the value to 18 significant digits with std::to_chars;
//   2. when the last decimal wanted lies within them, drop the digits after
//      it, raising the kept digits by one unit when the first dropped digit
//      is 5 or more (halves away from zero); beyond the 18 digits every
//      place is 0;
//   3. a result of zero carries no sign;
//   4. magnitudes of 10^18 and more are written in exponent form ("1.5E20"),
//      infinities as "INF"/"-INF", NaN as "NAN";
//   5. fill with spaces to the width, never cut.
#pragma once

#include <string>
#include <string_view>

namespace dravik::test {

std::string ReferenceNumberText(double value, int decimals, int width, bool leftJustify,
                                std::string_view decimalSeparator);

}  // namespace dravik::test
