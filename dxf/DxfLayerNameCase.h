// Letter case in layer names. By the DXF reference AutoCAD compares symbol
// table names without regard to case: "lvl_Road" and "lvl_road" are one
// layer, and a LAYER table holding both has a duplicate entry. Folded here
// are the ASCII letters alone, a byte compare each, cheap for a hundred
// thousand names, and only where a character is a single byte: the second
// byte of a double-byte character (0x41 to 0x7A are among them in code pages
// 932, 936, 949 and 950) is no letter. Letters beyond ASCII (É and é in code
// page 1252, Ａ and ａ in 932) stay apart, where a reader that folds all of
// Unicode (ezdxf keys its tables by name.lower()) takes them for one.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace dravik {

// Whether `a` and `b`, layer names in the drawing's `codePage`, name one
// layer.
bool SameLayerName(int codePage, std::string_view a, std::string_view b);

// `name` with its ASCII letters in lower case, in `out` (a view of `name`
// itself when it has no capital letter): the key under which names that
// are one layer meet.
std::string_view FoldedLayerName(int codePage, std::string_view name, std::string& out);

// The spelling each layer is declared under, for the names that spell a
// declared layer otherwise: entities are written with the declared spelling,
// so that readers that compare names exactly (LibreCAD) find the layer too.
class DxfLayerSpellings {
 public:
  void Add(std::string_view spelling, std::string_view declared) {
    declared_.emplace(spelling, declared);
  }
  bool Empty() const { return declared_.empty(); }
  // The declared spelling of `name`, or `name` itself.
  std::string_view Declared(std::string_view name) const {
    const auto it = declared_.find(std::string(name));
    return it == declared_.end() ? name : std::string_view(it->second);
  }
  // Calls `f(spelling, declared)` for each name that spells a layer otherwise.
  template <typename F>
  void ForEach(F&& f) const {
    for (const auto& [spelling, declared] : declared_) f(spelling, declared);
  }

 private:
  std::unordered_map<std::string, std::string> declared_;
};

}  // namespace dravik
