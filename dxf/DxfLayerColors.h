// The colours of a drawing's layers: AutoCAD Color Index numbers chosen to
// read on a white and on a black background alike, neighbours far apart in
// hue, given to the layers in turn.
#pragma once

#include <array>
#include <cstddef>

namespace dravik {

// White on a dark background, black on a light one: layer 0's colour, and
// every layer's without colours.
inline constexpr int kPlainLayerColor = 7;

// Red, azure, green, magenta, orange, teal, violet, olive, rose, sea green,
// dark gold, grey.
inline constexpr std::array<int, 12> kLayerPalette = {1,   150, 92,  210, 30, 132,
                                                      190, 52,  230, 112, 42, 8};

// The colour of the layer that comes `order`-th (from 0) in the drawing.
constexpr int LayerColor(std::size_t order) {
  return kLayerPalette[order % kLayerPalette.size()];
}

}  // namespace dravik
