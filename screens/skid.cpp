#include "screens/skid.h"

namespace korvanex {

using namespace literals;

namespace {
// This unit's fault addresses are 0008:PPPP.
constexpr ErrorUnit at{0x0008};
}  // namespace

ScreenEnding skid_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    // Any answer but "Y" or "N" draws the whole screen again.
    do {
        console.clear_screen();
        show_title(console, title);
        blank_lines(console, 2);
        values.yes_no_answer = console.ask_text("DO YOU NEED DRAG FACTOR FIRST? (Y OR N) ");
    } while (!is_y_or_n(values.yes_no_answer));
    if (values.yes_no_answer == "Y") return test_skid_steps(console, values, record);
    return accident_skid_steps(console, values, record);
}

ScreenEnding test_skid_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    values.speed = console.ask_number("AT WHAT SPEED WAS TEST SKID MADE");
    values.distance = console.ask_number("WHAT WAS LENGTH OF TEST SKID");
    if (is_zero(values.speed) || is_zero(values.distance)) return abort_to_menu();
    const Real speed_squared = at(0x0001, power(values.speed, 2_r));
    const Real skid_times_30 = at(0x0002, values.distance * 30_r);
    values.drag_factor = at(0x0003, speed_squared / skid_times_30);
    console.print_text("THE DRAG FACTOR IS ----->", Then::stay_on_line);
    // Shown only: the accident skid asks for the drag factor again.
    console.print_number(values.drag_factor, Then::end_line);
    record.formula("f = S^2 / (D × 30)", {{"f", "drag factor", "", values.drag_factor},
                                          {"S", "speed of the test skid", "M.P.H.", values.speed},
                                          {"D", "length of the test skid", "FEET", values.distance}});
    record.shown("drag factor", values.drag_factor, "");
    return accident_skid_steps(console, values, record);
}

ScreenEnding accident_skid_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    blank_lines(console, 4);
    values.drag_factor = console.ask_number("WHAT WAS THE DRAG FACTOR");
    values.distance = console.ask_number("WHAT WAS THE LENGTH OF THE ACCIDENT SKID");
    // No guard: a zero answer gives the speed 0, a negative product fails.
    const Real product = at(0x0004, values.distance * values.drag_factor);
    const Real root = at(0x0005, square_root(product));
    values.speed = at(0x0006, root * 5.5_r);
    record.formula("S = √(D × f) × 5.5", {{"S", "speed of the car", "M.P.H.", values.speed},
                                          {"D", "length of the accident skid", "FEET", values.distance},
                                          {"f", "drag factor", "", values.drag_factor}});
    return show_car_speed(console, values, record);
}

ScreenEnding skid_distance_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    values.drag_factor = console.ask_number("WHAT IS THE DRAG FACTOR");
    values.speed = console.ask_number("WHAT IS THE SPEED");
    if (is_zero(values.drag_factor) || is_zero(values.speed)) return abort_to_menu();
    const Real speed_squared = at(0x0007, power(values.speed, 2_r));
    const Real drag_times_30 = at(0x0008, values.drag_factor * 30_r);
    values.distance = at(0x0009, speed_squared / drag_times_30);
    console.print_text("THE DISTANCE IS ----->", Then::stay_on_line);
    console.print_number(values.distance, Then::stay_on_line);
    console.print_text("FEET.", Then::end_line);
    record.formula("D = S^2 / (f × 30)", {{"D", "distance of the skid", "FEET", values.distance},
                                          {"S", "speed", "M.P.H.", values.speed},
                                          {"f", "drag factor", "", values.drag_factor}});
    record.result("distance of the skid", values.distance, "FEET");
    return return_to_menu_prompt(console, values, record);
}

}  // namespace korvanex
