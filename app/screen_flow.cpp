/*
 * Prints the parts that screens share and brings a screen run to its end. The endings are chained:
 * show_car_speed goes on to return_to_menu_prompt, which goes on to abort_to_menu, where the
 * working values are reset. A screen must therefore store its speed in the values before calling
 * show_car_speed, and must not count on them afterwards.
 */
#include "app/screen_flow.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace korvanex {

namespace {

struct TitleLine {
    int item;
    int column;
    std::string_view text;
};

// Items 6 and 7 enter other screens part-way and have no title; items 11 and
// 12 begin with text of their own on row 1.
constexpr std::array<TitleLine, 8> title_lines = {{
    {1, 28, " S P E E D    F R O M    S K I D S"},
    {2, 27, "S P E E D   F R O M   Y A W"},
    {3, 30, "F L I P   V A U L T"},
    {4, 35, "F A L L"},
    {5, 22, "C O M B I N E D    S P E E D"},
    {8, 24, "F I N D   D I S T A N C E"},
    {9, 28, "M.P.H.   TO   F.P.S."},
    {10, 23, "FEET PER SEC.   TO   M.P.H."},
}};

constexpr int title_row = 2;
constexpr int empty_lines_before_return_prompt = 3;

}  // namespace

void blank_lines(Console& console, int count) {
    for (int line = 0; line < count; ++line) console.blank_line();
}

void show_title(Console& console, int item) {
    const auto title = std::find_if(title_lines.begin(), title_lines.end(),
                                    [item](const TitleLine& line) { return line.item == item; });
    // Items 6, 7, 11 and 12 are not in the table, so asking for their title throws instead of
    // printing nothing.
    if (title == title_lines.end()) throw std::invalid_argument("menu item without a title line");
    console.locate(title_row, title->column);
    console.print_text(title->text, end_line);
}

BackToMenu show_car_speed(Console& console, WorkingValues& values) {
    console.print_text("THE SPEED OF THE CAR WAS --------->", stay_on_line);
    console.print_number(values.speed, stay_on_line);
    console.print_text("M.P.H.", end_line);
    return return_to_menu_prompt(console, values);
}

BackToMenu return_to_menu_prompt(Console& console, WorkingValues& values) {
    blank_lines(console, empty_lines_before_return_prompt);
    // The number is stored but decides nothing here: whichever one is returned, the reset follows
    // and the menu is next.
    values.pause_answer = console.ask_number("TO RETURN TO MENU HIT <ENTER> ");
    return abort_to_menu(values);
}

BackToMenu abort_to_menu(WorkingValues& values) {
    reset_values(values);
    return BackToMenu{};
}

}  // namespace korvanex
