// Writes the glyphs of all 256 PC codes as UTF-8: the characters the page's
// font must hold.

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/pc_glyphs.h"

int main() {
    std::string glyphs;
    for (int code = 0; code < 256; ++code) glyphs += korvanex::utf8_encode(korvanex::pc_glyph(static_cast<std::uint8_t>(code)));
    std::fputs(glyphs.c_str(), stdout);
}
