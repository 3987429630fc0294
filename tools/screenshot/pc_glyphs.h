#pragma once
// The glyphs of the PC's 8-bit character set as Unicode text, so that a
// picture of the screen shows each cell as the PC drew it.

#include <cstdint>
#include <string>

namespace korvanex {

// The glyph that the PC shows for `character`, as UTF-8 text.
std::string pc_glyph_utf8(std::uint8_t character);

}  // namespace korvanex
