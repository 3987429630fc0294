/*
 * Keeps a grid of coloured cells and a cursor, and turns printed text into cells with wrapping and
 * scrolling. Text goes from print_text through write_text to write_character, which stores one
 * cell, advances the cursor and calls next_row at the right edge. A colour change applies to later
 * characters and fills, while cells already written keep theirs. Beside the grid, line_so_far_
 * gathers the current line's text until a line end, a clear or a locate empties it.
 */
#include "console/screen.h"

#include <string>

#include "numbers/display.h"

namespace korvanex {

namespace {

// This unit's fault addresses are 0003:PPPP.
constexpr ErrorUnit at{0x0003};

constexpr int foreground_limit = 32;  // 16 colours, and the same again blinking
constexpr int background_limit = 16;  // the bright backgrounds fold onto the dark ones
constexpr int border_limit = 16;

bool within(int value, int first, int last) { return value >= first && value <= last; }

}  // namespace

void Screen::clear_screen() {
    for (auto& row : cells_) row.fill(Cell{' ', colors_});
    cursor_ = Position{};
    line_so_far_.clear();
}

void Screen::locate(int row, int column) {
    if (!within(row, 1, rows) || !within(column, 1, columns)) {
        raise_error(ErrorCode::illegal_function_call, at(0x0001));
    }
    cursor_ = Position{row, column};
    line_so_far_.clear();
}

void Screen::set_color(int foreground, int background, int border) {
    if (!within(foreground, 0, foreground_limit - 1) || !within(background, 0, background_limit - 1) ||
        !within(border, 0, border_limit - 1)) {
        raise_error(ErrorCode::illegal_function_call, at(0x0002));
    }
    // Foreground 20 gives colour 4 with blink on, and background 12 gives colour 4.
    colors_ = Colors{static_cast<std::uint8_t>(foreground % 16), foreground >= 16,
                     static_cast<std::uint8_t>(background % 8)};
    border_ = border;
}

void Screen::set_color(ColorSetting setting) {
    set_color(color_number(setting.foreground), color_number(setting.background), color_number(setting.border));
}

void Screen::print_text(std::string_view text, Then end_line) {
    const auto remaining = static_cast<std::size_t>(columns - (cursor_.column - 1));
    // At column 75 six characters still fit, so a text of seven moves whole to the next line. From
    // column 1 a longer text just wraps, as a fresh line would give it no more room.
    if (text.size() > remaining && cursor_.column != 1) new_line();
    write_text(text);
    if (end_line == Then::end_line) new_line();
}

void Screen::print_number(Real value, Then end_line) { print_text(real_to_text(value) + ' ', end_line); }

void Screen::blank_line() { new_line(); }

// The soft-key line is hidden from the start and never shown, so keeping it
// hidden changes nothing on the grid.
void Screen::soft_key_line_off() {}

void Screen::blank_soft_key_line() { cells_[rows - 1].fill(Cell{' ', colors_}); }

void Screen::write_character(std::uint8_t character) {
    cells_[to_index(cursor_.row - 1)][to_index(cursor_.column - 1)] = Cell{character, colors_};
    line_so_far_ += static_cast<char>(character);
    // The wrap goes through next_row, not new_line, so line_so_far_ keeps a text that runs over
    // the edge whole.
    if (++cursor_.column > columns) next_row();
}

void Screen::write_text(std::string_view text) {
    for (const char character : text) write_character(static_cast<std::uint8_t>(character));
}

void Screen::new_line() {
    line_so_far_.clear();
    next_row();
}

void Screen::next_row() {
    cursor_.column = 1;
    if (cursor_.row < text_rows) {
        ++cursor_.row;
        return;
    }
    scroll_text_area();
    cursor_.row = text_rows;
}

void Screen::scroll_text_area() {
    // Copied from the top down, so that each row is read before it is overwritten.
    for (int row = 1; row < text_rows; ++row) cells_[to_index(row - 1)] = cells_[to_index(row)];
    cells_[text_rows - 1].fill(Cell{' ', colors_});
    ++scrolls_;
}

// Unlike locate, this checks no range and keeps line_so_far_; a position off the grid would make
// the next write index outside cells_.
void Screen::move_cursor(Position position) { cursor_ = position; }

void Screen::show_cursor(CursorShape shape) {
    cursor_visible_ = true;
    cursor_shape_ = shape;
}

void Screen::hide_cursor() { cursor_visible_ = false; }

}  // namespace korvanex
