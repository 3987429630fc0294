/*
 * Works out a car's speed from the horizontal and vertical distance it travelled off the ground,
 * for a flip or vault and for a fall, which also takes the grade of the road. Both screens ask,
 * calculate, leave early when there is no result, and otherwise record the formulas and close
 * through show_car_speed.
 */
#include "screens/flip_fall.h"

#include "formulas/flip_fall.h"

namespace korvanex {

Task<ScreenEnding> flip_vault_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    console.clear_screen();
    show_title(console, title);
    blank_lines(console, 3);
    values.distance = co_await console.ask_number("WHAT IS THE HORIZONTAL DISTANCE FROM  POI TO POR");
    values.vertical_distance = co_await console.ask_number("WHAT IS THE  VERTICAL DISTANCE FROM POI TO POR?(IF -INDICATE)");
    const auto& flip_vault_speed = formulas::flip_vault_speed();
    const formulas::Worked worked = flip_vault_speed.work({values.distance, values.vertical_distance});
    // Must be tested before the speed is read from worked; without a result the run ends with no
    // message and no entry.
    if (!worked.has_result()) co_return abort_to_menu();
    values.speed = worked[flip_vault_speed.speed];
    record.calculated(worked);
    co_return co_await show_car_speed(console, values, record);
}

Task<ScreenEnding> fall_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    console.print_text("POI = POINT VEHICLE LEFT GROUND.", Then::end_line);
    blank_lines(console, 3);
    values.distance = co_await console.ask_number("WHAT IS THE HORIZONTAL  DISTANCE FROM POI TO POR");
    values.vertical_distance = co_await console.ask_number("WHAT IS THE VERTICAL  DISTANCE? (INDICATE IF NEGATIVE)");
    values.grade = co_await console.ask_number("WHAT IS GRADE OF ROAD (IN + OR - %)");
    const auto& fall_speed = formulas::fall_speed();
    // The order matters: the record pairs these values by position with the inputs the calculation
    // declares.
    const formulas::Worked worked = fall_speed.work({values.distance, values.vertical_distance, values.grade});
    if (!worked.has_result()) co_return abort_to_menu();
    values.speed = worked[fall_speed.speed];
    record.calculated(worked);
    co_return co_await show_car_speed(console, values, record);
}

}  // namespace korvanex
