#include "platform/plain_screen.h"

#include <algorithm>

#include "console/pc_glyphs.h"

namespace korvanex {

namespace {

std::string colors_of(const Cell& cell, const PlainScreenTerminal& terminal, const PlainScreenCodes& codes) {
    return codes.colors(foreground_color(cell.colors.foreground, terminal.colors),
                        background_color(cell.colors.background, terminal.colors), cell.colors.blink);
}

std::string row_text(const Screen& screen, int row, const PlainScreenTerminal& terminal,
                     const PlainScreenCodes& codes) {
    std::string text;
    const int width = std::min(Screen::columns, terminal.columns);
    for (int column = 1; column <= width; ++column) {
        const Cell& cell = screen.cell(row, column);
        // Attributes cannot be switched off one by one, so each change starts afresh.
        if (column == 1 || cell.colors != screen.cell(row, column - 1).colors)
            text += codes.reset + colors_of(cell, terminal, codes);
        text += utf8_encode(cell_glyph(cell.character, terminal.utf8));
    }
    return text + codes.reset;
}

}  // namespace

std::string plain_screen_text(const Screen& screen, const PlainScreenTerminal& terminal,
                              const PlainScreenCodes& codes) {
    std::string text = "\r";
    for (int row = 1; row <= Screen::rows; ++row) {
        if (row > 1) text += "\r\n";
        text += row_text(screen, row, terminal, codes);
    }
    // What follows goes where the program would have written next: the
    // cursor's row, or the row below it when the cursor stands inside a line.
    const Position cursor = screen.cursor();
    const int next_row = cursor.column == 1 ? cursor.row : cursor.row + 1;
    if (next_row > Screen::rows) return text + "\r\n";
    if (next_row < Screen::rows) text += codes.cursor_up(Screen::rows - next_row);
    return text + "\r";
}

}  // namespace korvanex
