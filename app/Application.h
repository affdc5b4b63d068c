// The application object's set-up, done once before the window is created.
#pragma once

namespace dravik {

// The program's name: the caption of every error box.
inline constexpr char kApplicationTitle[] = "ShapeデーターからDXFファイルを作成します";

// The font family that the window asks for.
inline constexpr char kWindowFontFamily[] = "ＭＳ Ｐゴシック";

// Gives the running QApplication its title, its desktop entry name and its
// icon, and maps the window's font onto a metric-compatible Japanese font
// that every machine has.
void InitializeApplication();

}  // namespace dravik
