// Prints the code page of every dBase language driver ID that has one, a
// line "<id> <code page>" each, for language_drivers.py.
#include <cstdio>
#include <optional>

#include "rtl/TextEncoding.h"

int main() {
  for (int id = 0; id < 256; ++id) {
    if (const std::optional<int> codePage = dravik::LanguageDriverCodePage(id)) {
      std::printf("%d %d\n", id, *codePage);
    }
  }
  return 0;
}
