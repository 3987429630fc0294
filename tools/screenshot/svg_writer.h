#pragma once
// A snapshot of the screen as an SVG picture: the 80 × 25 grid of monospace
// PC glyphs, each cell in its own foreground and background colour of the PC
// 16-colour palette, the border colour around the grid, and the cursor when
// it is shown. Blinking characters are drawn steady.

#include <string>
#include <string_view>

#include "platform/scripted_device.h"

namespace korvanex::svg {

inline constexpr int cell_width = 10;
inline constexpr int cell_height = 20;
inline constexpr int border_width = 20;
inline constexpr int picture_width = 2 * border_width + Screen::columns * cell_width;
inline constexpr int picture_height = 2 * border_width + Screen::rows * cell_height;

// The palette colour 0..15 as "#RRGGBB".
std::string_view palette_colour(int colour);

std::string picture_of(const Snapshot& snapshot);

}  // namespace korvanex::svg
