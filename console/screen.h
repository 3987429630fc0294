#pragma once
// The 25-row by 80-column text screen: cells with colours, the border, the
// cursor, and the output operations with their wrap, scroll and line-fit
// rules. It knows nothing of terminals; a Device presents it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colors.h"
#include "numbers/checked.h"
#include "numbers/errors.h"
#include "numbers/real.h"

namespace korvanex {

struct Colors {
    std::uint8_t foreground = color_number(colors::start_up_text);  // 0..15, PC palette
    bool blink = false;
    std::uint8_t background = color_number(colors::start_up_background);  // 0..7
    friend bool operator==(Colors, Colors) = default;
};

struct Cell {
    std::uint8_t character = ' ';
    Colors colors;
    friend bool operator==(Cell, Cell) = default;
};

struct Position {
    int row = 1;  // 1..25
    int column = 1;  // 1..80
    friend bool operator==(Position, Position) = default;
};

enum class CursorShape { underline, half_block };

// The second argument of print_text and print_number: what follows the item.
enum class Then : bool { stay_on_line, end_line };

class Screen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr int text_rows = 24;  // row 25 is the hidden soft-key line

    // The operations of the screens.
    void clear_screen();
    // Out-of-range arguments raise "Illegal function call".
    void locate(int row, int column);
    void set_color(int foreground, int background, int border);
    void set_color(ColorSetting setting);
    void print_text(std::string_view text, Then end_line);
    void print_number(Real value, Then end_line);
    void blank_line();
    void soft_key_line_off();
    // Row 25 written blank in the fill colours, as defining a soft key does.
    void blank_soft_key_line();

    // Output character by character, with wrap and scroll but without the
    // line-fit rule: prompts, the echo of the line input, the reports.
    void write_character(std::uint8_t character);
    void write_text(std::string_view text);
    // Ends the line: column 1 of the next row, scrolling from rows 24 and 25.
    void new_line();

    // The cursor, as the line input moves, shows and hides it.
    Position cursor() const { return cursor_; }
    void move_cursor(Position position);  // any cell of the grid
    bool cursor_visible() const { return cursor_visible_; }
    CursorShape cursor_shape() const { return cursor_shape_; }
    void show_cursor(CursorShape shape);
    void hide_cursor();

    const Cell& cell(int row, int column) const { return cells_[to_index(row - 1)][to_index(column - 1)]; }
    int border() const { return border_; }
    Colors colors() const { return colors_; }
    // How many times the text area has scrolled so far.
    std::uint64_t scrolls() const { return scrolls_; }
    // What was written since the line was ended or the cursor placed: the
    // start of a question that a prompt completes.
    std::string_view line_so_far() const { return line_so_far_; }

private:
    void next_row();
    void scroll_text_area();

    std::array<std::array<Cell, columns>, rows> cells_{};
    Colors colors_{};  // character and fill colours, always equal here
    int border_ = 0;
    Position cursor_{};
    bool cursor_visible_ = false;
    CursorShape cursor_shape_ = CursorShape::underline;
    std::uint64_t scrolls_ = 0;
    std::string line_so_far_;
};

}  // namespace korvanex
