#include "screens/skid.h"

#include "screens/steps.h"

namespace korvanex {

using namespace literals;

BackToMenu skid_speed_screen(Console& console, WorkingValues& values) {
    // Any answer but "Y" or "N" draws the whole screen again.
    do {
        console.clear_screen();
        show_title(console, 1);
        blank_lines(console, 2);
        values.yes_no_answer = console.ask_text("DO YOU NEED DRAG FACTOR FIRST? (Y OR N) ");
    } while (!is_y_or_n(values.yes_no_answer));
    if (values.yes_no_answer == "Y") return test_skid_steps(console, values);
    return accident_skid_steps(console, values);
}

BackToMenu test_skid_steps(Console& console, WorkingValues& values) {
    values.speed = console.ask_number("AT WHAT SPEED WAS TEST SKID MADE");
    values.distance = console.ask_number("WHAT WAS LENGTH OF TEST SKID");
    if (is_zero(values.speed) || is_zero(values.distance)) return abort_to_menu(values);
    const Real speed_squared = power(values.speed, 2_r);
    const Real skid_times_30 = values.distance * 30_r;
    values.drag_factor = speed_squared / skid_times_30;
    console.print_text("THE DRAG FACTOR IS ----->", stay_on_line);
    // Shown only: the accident skid asks for the drag factor again.
    console.print_number(values.drag_factor, end_line);
    return accident_skid_steps(console, values);
}

BackToMenu accident_skid_steps(Console& console, WorkingValues& values) {
    blank_lines(console, 4);
    values.drag_factor = console.ask_number("WHAT WAS THE DRAG FACTOR");
    values.distance = console.ask_number("WHAT WAS THE LENGTH OF THE ACCIDENT SKID");
    // No guard: a zero answer gives the speed 0, a negative product fails.
    const Real product = values.distance * values.drag_factor;
    const Real root = square_root(product);
    values.speed = root * 5.5_r;
    return show_car_speed(console, values);
}

BackToMenu skid_distance_screen(Console& console, WorkingValues& values) {
    show_title(console, 8);
    blank_lines(console, 3);
    values.drag_factor = console.ask_number("WHAT IS THE DRAG FACTOR");
    values.speed = console.ask_number("WHAT IS THE SPEED");
    if (is_zero(values.drag_factor) || is_zero(values.speed)) return abort_to_menu(values);
    const Real speed_squared = power(values.speed, 2_r);
    const Real drag_times_30 = values.drag_factor * 30_r;
    values.distance = speed_squared / drag_times_30;
    console.print_text("THE DISTANCE IS ----->", stay_on_line);
    console.print_number(values.distance, stay_on_line);
    console.print_text("FEET.", end_line);
    return return_to_menu_prompt(console, values);
}

}  // namespace korvanex
