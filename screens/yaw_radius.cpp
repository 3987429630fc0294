#include "screens/yaw_radius.h"

namespace korvanex {

using namespace literals;

namespace {
// This unit's fault addresses are 0009:PPPP.
constexpr ErrorUnit at{0x0009};
}  // namespace

ScreenEnding yaw_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 2);
    console.print_text("NOTE --- IF FIGURING SPEED FROM YAW MEASURE WHEEL NEAREST C OF GRAVITY.", Then::end_line);
    // A refused answer is asked again below it; nothing is redrawn.
    do {
        console.blank_line();
        values.yes_no_answer = console.ask_text("          DO YOU NEED TO FIGURE RADIUS FIRST? (Y OR N)");
    } while (!is_y_or_n(values.yes_no_answer));
    if (values.yes_no_answer == "Y") return curve_radius_steps(console, values, record);
    return radius_question_steps(console, values, record);
}

ScreenEnding curve_radius_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    blank_lines(console, 4);
    values.chord = console.ask_number("WHAT IS THE CHORD");
    values.middle_ordinate = console.ask_number("WHAT IS THE MIDDLE ORDINATE");
    if (is_zero(values.chord) || is_zero(values.middle_ordinate)) return abort_to_menu();
    Real arc_part = at(0x0001, power(values.chord, 2_r));
    arc_part = at(0x0002, arc_part * 0.125_r);
    arc_part = at(0x0003, arc_part / values.middle_ordinate);
    const Real ordinate_part = at(0x0004, values.middle_ordinate * 0.5_r);
    values.radius = at(0x0005, arc_part + ordinate_part);
    console.print_text("THE RADIUS OF THE CURVE IS ------->", Then::stay_on_line);
    console.print_number(values.radius, Then::end_line);
    record.formula("R = C^2 × .125 / M + M × .5", {{"R", "radius of the curve", "FEET", values.radius},
                                                  {"C", "chord", "FEET", values.chord},
                                                  {"M", "middle ordinate", "FEET", values.middle_ordinate}});
    record.shown("radius of the curve", values.radius, "FEET");
    return radius_question_steps(console, values, record);
}

ScreenEnding radius_question_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    blank_lines(console, 4);
    values.saved_radius = values.radius;
    // The offered radius is printed, not prompted: a redo shows only "? ".
    console.print_text("WHAT IS THE RADIUS (PRESS <ENTER> IF", Then::stay_on_line);
    console.print_number(values.radius, Then::stay_on_line);
    console.print_text(")", Then::stay_on_line);
    values.radius = console.ask_number("");
    if (is_zero(values.radius)) values.radius = values.saved_radius;
    values.drag_factor = console.ask_number("WHAT IS THE DRAG FACTOR");
    const Real product = at(0x0006, values.radius * values.drag_factor);
    const Real root = at(0x0007, square_root(product));
    values.speed = at(0x0008, root * 3.87_r);
    record.formula("S = √(R × f) × 3.87", {{"S", "speed of the car", "M.P.H.", values.speed},
                                           {"R", "radius", "FEET", values.radius},
                                           {"f", "drag factor", "", values.drag_factor}});
    blank_lines(console, 4);
    return show_car_speed(console, values, record);
}

}  // namespace korvanex
