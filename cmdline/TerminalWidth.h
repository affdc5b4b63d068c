// How much room UTF-8 text takes on a terminal: a column for each ASCII
// character and two for every other, which is right for the Japanese texts
// that the command lines print.
#pragma once

#include <cstddef>
#include <string>

namespace dravik {

std::size_t DisplayWidth(const std::string& utf8);

// The longest start of `utf8`, in whole characters, that takes at most `columns`.
std::string CutToWidth(const std::string& utf8, std::size_t columns);

}  // namespace dravik
