#include "screens/flip_fall.h"

namespace korvanex {

using namespace literals;

BackToMenu flip_vault_screen(Console& console, WorkingValues& values) {
    console.clear_screen();
    show_title(console, 3);
    blank_lines(console, 3);
    values.distance = console.ask_number("WHAT IS THE HORIZONTAL DISTANCE FROM  POI TO POR");
    values.vertical_distance = console.ask_number("WHAT IS THE  VERTICAL DISTANCE FROM POI TO POR?(IF -INDICATE)");
    const Real drop = values.distance - values.vertical_distance;
    if (is_zero(drop)) return abort_to_menu(values);
    const Real root = square_root(drop);
    const Real quotient = values.distance / root;
    values.speed = quotient * 3.87_r;
    return show_car_speed(console, values);
}

BackToMenu fall_screen(Console& console, WorkingValues& values) {
    show_title(console, 4);
    blank_lines(console, 3);
    console.print_text("POI = POINT VEHICLE LEFT GROUND.", end_line);
    blank_lines(console, 3);
    values.distance = console.ask_number("WHAT IS THE HORIZONTAL  DISTANCE FROM POI TO POR");
    values.vertical_distance = console.ask_number("WHAT IS THE VERTICAL  DISTANCE? (INDICATE IF NEGATIVE)");
    values.grade = console.ask_number("WHAT IS GRADE OF ROAD (IN + OR - %)");
    // The root is taken before the zero test, so a negative drop fails here.
    Real drop = values.grade * values.distance;
    drop = drop - values.vertical_distance;
    const Real root = square_root(drop);
    if (is_zero(root)) return abort_to_menu(values);
    const Real quotient = values.distance / root;
    values.speed = quotient * 2.74_r;
    return show_car_speed(console, values);
}

}  // namespace korvanex
