/*
 * Provides the steps the calculation screens have in common, above all their ending.
 * show_car_speed prints and records values.speed, then passes to return_to_menu_prompt, which
 * writes the record entry before it waits for the user. Formulas and results must therefore be
 * recorded before either is called.
 */
#include "screens/flow.h"

#include <algorithm>
#include <chrono>

namespace korvanex {

namespace {

// This unit's fault addresses are 0007:PPPP.
constexpr ErrorUnit at{0x0007};

constexpr int title_row = 2;
constexpr int empty_lines_before_return_prompt = 3;
// Kept in microseconds because half a millisecond is no whole number of milliseconds.
constexpr std::chrono::microseconds one_count{500};

}  // namespace

void show_title(Console& console, const Title& title) {
    console.locate(title_row, title.column);
    console.print_text(title.text, Then::end_line);
}

void blank_lines(Console& console, int count) {
    for (int line = 0; line < count; ++line) console.blank_line();
}

Task<ScreenEnding> show_car_speed(Console& console, WorkingValues& values, CaseRecord& record) {
    console.print_text("THE SPEED OF THE CAR WAS --------->", Then::stay_on_line);
    console.print_number(values.speed, Then::stay_on_line);
    console.print_text("M.P.H.", Then::end_line);
    record.result("speed of the car", values.speed, formulas::Unit::mph);
    co_return co_await return_to_menu_prompt(console, values, record);
}

Task<ScreenEnding> return_to_menu_prompt(Console& console, WorkingValues& values, CaseRecord& record) {
    write_record_entry(console, record);
    blank_lines(console, empty_lines_before_return_prompt);
    values.pause_answer = co_await console.pause_for_number("TO RETURN TO MENU HIT <ENTER> ");
    co_return ScreenEnding::after_result;
}

void write_record_entry(Console& console, CaseRecord& record) {
    console.device().present(console);
    record.write_entry();
}

ScreenEnding abort_to_menu() { return ScreenEnding::aborted; }

bool is_y_or_n(std::string_view answer) { return answer == "Y" || answer == "N"; }

Task<> delay_count(Console& console, WorkingValues& values, int n) {
    // A negative n counts as 0, leaving the counter at 1 and a pause of no length; an n of 5000
    // leaves 5001 and waits 2.5 seconds.
    const int counts = std::max(n, 0);
    // The counting loop leaves its counter one past the last count.
    values.delay_counter = at(0x0001, Real::rounded(counts + 1));
    // Shows what has been printed so far, so that a message is visible during the pause and not
    // only after it.
    console.device().present(console);
    co_await console.device().pause(counts * one_count);
}

}  // namespace korvanex
