/*
 * Both functions step through a name by its code page's character lengths and fold single bytes
 * alone, so they agree on which names are one layer.
 */
#include "dxf/DxfLayerNameCase.h"

#include "rtl/CodePageChars.h"

namespace dravik {
namespace {

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

bool SameLayerName(int codePage, std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t length = CodePageCharLength(codePage, a.substr(i));
    if (length == 1 ? Folded(a[i]) != Folded(b[i]) : a.substr(i, length) != b.substr(i, length)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string_view FoldedLayerName(int codePage, std::string_view name, std::string& out) {
  // The second byte of a double-byte character may stop this scan too, which costs a copy but
  // changes nothing.
  std::size_t i = 0;
  while (i < name.size() && !IsCapital(name[i])) ++i;
  if (i == name.size()) return name;
  out.assign(name);
  for (i = 0; i < name.size();) {
    const std::size_t length = CodePageCharLength(codePage, name.substr(i));
    if (length == 1) out[i] = Folded(name[i]);
    i += length;
  }
  // The view is into `out`, so it ends when the caller next changes `out`.
  return out;
}

}  // namespace dravik
