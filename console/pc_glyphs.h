#pragma once
// The PC character set, for every front end: the Unicode glyph of each of
// the 256 8-bit codes, the way back from a typed Unicode character to its PC
// code, and the UTF-8 bytes of a glyph.

#include <cstdint>
#include <optional>
#include <string>

namespace korvanex {

// The glyph the PC shows for a code; code 0 shows as a blank.
char32_t pc_glyph(std::uint8_t code);

// The PC code of a typed character from the upper half of the set (128..255),
// if the set has that character. Codes below 128 are typed as themselves.
std::optional<std::uint8_t> pc_code_of(char32_t character);

// What a terminal that cannot show the glyph gets instead: one cell.
inline constexpr char32_t glyph_placeholder = U'?';

// The character a cell shows: the PC glyph in a UTF-8 locale, otherwise the
// code itself when it is printable ASCII and the placeholder when it is not.
char32_t cell_glyph(std::uint8_t code, bool utf8);

std::string utf8_encode(char32_t character);

}  // namespace korvanex
