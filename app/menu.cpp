/*
 * Runs the main menu as a coroutine until the user ends the program. main_menu sets up the soft
 * key once and then awaits menu_pass over and over; a pass draws the menu, asks for a choice, and
 * either reports the end, complains about the number or runs the chosen item between the record's
 * begin and end_run. The menu and the screens share one WorkingValues, which is reset between
 * passes.
 */
#include "app/menu.h"

#include <string>
#include <string_view>

#include "numbers/checked.h"
#include "numbers/conversion.h"
#include "screens/items.h"

namespace korvanex {

namespace {

using namespace literals;

// This unit's fault addresses are 0006:PPPP.
constexpr ErrorUnit at{0x0006};

constexpr Title menu_title = {28, "M A I N    M E N U"};
constexpr int first_item_row = 5;
constexpr int item_column = 20;
// The lines after the first are printed from column 1 and reach column 20
// through their indent.
constexpr std::string_view item_indent = "                   ";
// Ties the indent to the column: 19 blanks put the text in column 20. Changing one without the
// other stops the build.
static_assert(item_indent.size() == item_column - 1);

constexpr std::string_view end_soft_key_text = "END\r";
constexpr int end_soft_key = 10;
constexpr int illegal_entry_pause_count = 900;
// The screens begin below the seven empty lines, on row 8.
constexpr int lines_above_screen = 7;

enum class PassOutcome { next_pass, end_of_program };

void draw_menu(Console& console) {
    console.clear_screen();
    show_title(console, menu_title);
    // The list must hold at least one item, since front() and begin() + 1 are used without a test.
    const auto& items = menu_items();
    console.locate(first_item_row, item_column);
    console.print_text(items.front().menu_line(), Then::end_line);
    for (auto item = items.begin() + 1; item != items.end(); ++item) {
        console.print_text(std::string(item_indent).append(item->menu_line()), Then::end_line);
    }
    console.locate(23, 5);
    console.print_text("(NOTE - All measurements must be entered in FEET or tenths of feet.)", Then::end_line);
    console.locate(20, 28);
    console.print_text("(Type F10 to quit.)", Then::end_line);
}

// Only these two spellings end the program; "End" goes on to the number conversion.
bool is_end_answer(const std::string& answer) { return answer == "END" || answer == "end"; }

void clear_to_screen_start(Console& console) {
    console.clear_screen();
    blank_lines(console, lines_above_screen);
}

Task<PassOutcome> menu_pass(Console& console, WorkingValues& values, CaseRecord& record) {
    draw_menu(console);
    console.locate(19, 10);
    values.menu_text = co_await console.ask_text("       ENTER NUMBER CORRESPONDING FORMULA DESIRED", AnswerKind::menu_choice);
    // Tested before the conversion, because the end answer is not a number.
    if (is_end_answer(values.menu_text)) {
        console.clear_screen();
        co_return PassOutcome::end_of_program;
    }
    values.menu_choice = to_real(values.menu_text, NumberSource::menu, at(0x0001)).value;
    clear_to_screen_start(console);
    // The range is tested before rounding: 12.4 would round to 12.
    if (values.menu_choice < 1_r || values.menu_choice > 12_r) {
        console.print_text("ILLEGAL ENTRY, TRY AGAIN (1 - 12)", Then::end_line);
        co_await delay_count(console, values, illegal_entry_pause_count);
        co_return PassOutcome::next_pass;
    }
    // The choice lies within 1 to 12 here, and so does its rounded value: 7.6 runs item 8.
    const int item = round_to_integer(values.menu_choice, at(0x0002));
    // Items count from 1 and the list from 0, so choice 12 needs a list of twelve.
    const Item& chosen = menu_items()[to_index(item - 1)];
    // begin must come before the screen runs, so that the run is open while the screen uses the
    // record. If the screen throws, end_run is skipped and the exception leaves the menu loop.
    record.begin(item, chosen.name());
    // However the screen ended, the next pass starts from zero.
    record.end_run(co_await chosen.run(console, values, record));
    co_return PassOutcome::next_pass;
}

}  // namespace

Task<> main_menu(Console& console, WorkingValues& values, CaseRecord& record) {
    console.define_soft_key(end_soft_key, end_soft_key_text);
    for (;;) {
        const PassOutcome outcome = co_await menu_pass(console, values, record);
        if (outcome == PassOutcome::end_of_program) co_return;
        // Also reached after an illegal entry, so the rejected choice is not carried over.
        reset_values(values);
    }
}

}  // namespace korvanex
