#include "screens/flip_fall.h"

namespace korvanex {

using namespace literals;

namespace {
// This unit's fault addresses are 000A:PPPP.
constexpr ErrorUnit at{0x000A};
}  // namespace

ScreenEnding flip_vault_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    console.clear_screen();
    show_title(console, title);
    blank_lines(console, 3);
    values.distance = console.ask_number("WHAT IS THE HORIZONTAL DISTANCE FROM  POI TO POR");
    values.vertical_distance = console.ask_number("WHAT IS THE  VERTICAL DISTANCE FROM POI TO POR?(IF -INDICATE)");
    const Real drop = at(0x0001, values.distance - values.vertical_distance);
    if (is_zero(drop)) return abort_to_menu();
    const Real root = at(0x0002, square_root(drop));
    const Real quotient = at(0x0003, values.distance / root);
    values.speed = at(0x0004, quotient * 3.87_r);
    record.formula("S = D / √(D - V) × 3.87", {{"S", "speed of the car", "M.P.H.", values.speed},
                                               {"D", "horizontal distance from POI to POR", "FEET", values.distance},
                                               {"V", "vertical distance from POI to POR", "FEET", values.vertical_distance}});
    return show_car_speed(console, values, record);
}

ScreenEnding fall_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    console.print_text("POI = POINT VEHICLE LEFT GROUND.", Then::end_line);
    blank_lines(console, 3);
    values.distance = console.ask_number("WHAT IS THE HORIZONTAL  DISTANCE FROM POI TO POR");
    values.vertical_distance = console.ask_number("WHAT IS THE VERTICAL  DISTANCE? (INDICATE IF NEGATIVE)");
    values.grade = console.ask_number("WHAT IS GRADE OF ROAD (IN + OR - %)");
    // The root is taken before the zero test, so a negative drop fails here.
    Real drop = at(0x0005, values.grade * values.distance);
    drop = at(0x0006, drop - values.vertical_distance);
    const Real root = at(0x0007, square_root(drop));
    if (is_zero(root)) return abort_to_menu();
    const Real quotient = at(0x0008, values.distance / root);
    values.speed = at(0x0009, quotient * 2.74_r);
    record.formula("S = D / √(G × D - V) × 2.74", {{"S", "speed of the car", "M.P.H.", values.speed},
                                                   {"D", "horizontal distance from POI to POR", "FEET", values.distance},
                                                   {"V", "vertical distance", "FEET", values.vertical_distance},
                                                   {"G", "grade of the road", "%", values.grade}});
    return show_car_speed(console, values, record);
}

}  // namespace korvanex
