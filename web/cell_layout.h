#pragma once
// How a cell of the grid travels to the page: one 32-bit number with the
// glyph's code point in the low bits, then the foreground and the background
// colour numbers. The program packs cells by these numbers, and the build
// writes them into the page's cell_layout.js, by which page.js unpacks them.

namespace korvanex::cell_layout {

inline constexpr int glyph_bits = 21;  // every Unicode code point
inline constexpr int foreground_shift = glyph_bits;
inline constexpr int foreground_bits = 4;
inline constexpr int background_shift = foreground_shift + foreground_bits;
inline constexpr int background_bits = 3;

constexpr unsigned mask(int bits) { return (1u << bits) - 1; }

}  // namespace korvanex::cell_layout
