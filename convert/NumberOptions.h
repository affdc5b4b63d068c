// The number options of a drawing, each once: its member, which values a run takes and the words
// for one it refuses. The run checks them by this table, and the command line, the window's detail
// settings and its settings file read them by it.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "convert/ConversionOptions.h"

namespace dravik {

struct NumberOption {
  double DrawingOptions::*member;
  bool zeroTaken;    // 0 is taken too: "none" or "one chosen by the run"
  const char* rule;  // what a refused value breaks, before the value itself

  // The value when none is given.
  double Unset() const { return DrawingOptions{}.*member; }
  bool Accepts(double value) const {
    return std::isfinite(value) && (value > 0 || (zeroTaken && value == 0));
  }
  // The message for a refused value, shown as it was typed.
  std::string Refusal(std::string_view typed) const {
    return std::string(rule) + std::string(typed);
  }
};

inline constexpr NumberOption kScaleOption{&DrawingOptions::scale, false,
                                           "倍率は 0 より大きい数でなければなりません: "};
inline constexpr NumberOption kPointCircleRadiusOption{
    &DrawingOptions::pointCircleRadius, true, "点の円の半径は 0 以上の数でなければなりません: "};
inline constexpr NumberOption kLabelHeightOption{&DrawingOptions::labelHeight, true,
                                                 "ラベルの高さは 0 以上の数でなければなりません: "};

inline constexpr std::array kNumberOptions{kScaleOption, kPointCircleRadiusOption,
                                           kLabelHeightOption};

}  // namespace dravik
