/*
 * Turns a byte of the PC's character set into the UTF-8 text of its glyph. pc_glyph finds the code
 * point, by table or directly for printable ASCII, and utf8 encodes it. Each of the 256 codes has
 * a glyph, so there is no failure to handle.
 */
#include "tools/screenshot/pc_glyphs.h"

#include <array>

namespace korvanex {

namespace {

// Codes 0 to 31 are shown as symbols, not acted on; 0 is a blank.
constexpr std::array<char32_t, 32> control_glyphs{
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Codes 128 to 255 in order. The position is the code less 128, so 196 is entry 68, the horizontal
// line; moving an entry changes its code.
constexpr std::array<char32_t, 128> upper_glyphs{
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// This code lies between the two tables and has its glyph in pc_glyph itself.
constexpr std::uint8_t delete_code = 127;

char32_t pc_glyph(std::uint8_t character) {
    if (character < control_glyphs.size()) return control_glyphs[character];
    if (character == delete_code) return U'⌂';
    if (character > delete_code) return upper_glyphs[character - 128];
    // Codes 32 to 126 are ASCII, whose numbers are the same in Unicode.
    return character;
}

// Every PC glyph lies in the Basic Multilingual Plane: three bytes at most.
std::string utf8(char32_t code_point) {
    std::string text;
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        // For é, U+00E9, the upper bits give C3 and the lower six give A9.
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        // For the line U+2500 the three bytes are E2, 94 and 80.
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return text;
}

}  // namespace

std::string pc_glyph_utf8(std::uint8_t character) { return utf8(pc_glyph(character)); }

}  // namespace korvanex
