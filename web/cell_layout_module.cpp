// Writes cell_layout.js, the module that gives page.js the grid's size and
// the packing of its cells as the program has them.

#include <cstdio>

#include "console/screen.h"
#include "web/cell_layout.h"

int main() {
    using namespace korvanex::cell_layout;
    std::printf(
        "// Written by the build from the program's constants: the grid's size and\n"
        "// how the program packs each cell.\n"
        "export const rows = %d;\n"
        "export const columns = %d;\n"
        "export const glyphMask = %u;\n"
        "export const foregroundShift = %d;\n"
        "export const foregroundMask = %u;\n"
        "export const backgroundShift = %d;\n"
        "export const backgroundMask = %u;\n",
        korvanex::Screen::rows, korvanex::Screen::columns, mask(glyph_bits), foreground_shift, mask(foreground_bits),
        background_shift, mask(background_bits));
}
