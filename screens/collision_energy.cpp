/*
 * Runs one screen as a coroutine: a note, the questions, the speed worked out from the answers,
 * then its display and record entry. The answers gather in the shared WorkingValues, and
 * worked_speed() reads its inputs from there, so it has to come after the last question. A refused
 * weight leaves for the menu before anything is calculated or recorded.
 */
#include "screens/collision_energy.h"

#include <string_view>

#include "formulas/collision_energy.h"

namespace korvanex {

namespace {

// One text of 132 characters: it wraps after "EDU-" and its two blanks.
constexpr std::string_view estimate_note =
    "THE ESTIMATES CALCULATED IN THIS FORMULA MAY VARY ALOT.  USE THIS ONE FOR EDU-  "
    "CATED GUESSES IF THERE IS NO OTHER METHOD AVAILABLE.";

// The parameters are references held across each suspension, so console and values must outlive
// the task; the screen sees to that by awaiting it at once.
Task<> ask_skid_distances(Console& console, WorkingValues& values) {
    console.clear_screen();
    console.print_text("ENTER THE SKID DISTANCES OF VEH.#1 (IN FT.) FOR:", Then::end_line);
    console.blank_line();
    // Round the vehicle, from the left front.
    values.left_front_skid = co_await console.ask_number("LEFT FRONT");
    values.right_front_skid = co_await console.ask_number("RIGHT FRONT");
    values.right_rear_skid = co_await console.ask_number("RIGHT REAR");
    values.left_rear_skid = co_await console.ask_number("LEFT REAR");
}

Task<> ask_push_and_climb(Console& console, WorkingValues& values) {
    console.clear_screen();
    values.sideways_distance = co_await console.ask_number("ENTER DISTANCE (IN FT.) #2 MOVED SIDEWAYS BY #1");
    console.print_text("ENTER HEIGHT OF INCLINE TAKEN BY #1 AFTER COLLISION", Then::end_line);
    values.incline_height = co_await console.ask_number("ENTER 0 IF NONE");
}

// The inputs are matched by position, so their order here must stay that of the formula, whatever
// order the questions take.
formulas::Worked worked_speed(const WorkingValues& values) {
    return formulas::energy_speed().work({values.weight_1, values.weight_2, values.drag_factor, values.left_front_skid,
                                          values.right_front_skid, values.right_rear_skid, values.left_rear_skid,
                                          values.sideways_distance, values.incline_height});
}

}  // namespace

Task<ScreenEnding> collision_energy_screen(Console& console, WorkingValues& values, CaseRecord& record) {
    const auto& energy_speed = formulas::energy_speed();
    console.clear_screen();
    console.print_text("*** NOTE ***", Then::end_line);
    console.print_text(estimate_note, Then::end_line);
    values.continue_answer = co_await console.pause_for_text("PRESS <ENTER> TO CONTINUE...");
    console.clear_screen();
    values.weight_1 = co_await console.ask_number("WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)");
    // Checked before the next question is asked. The refused number has already been stored in
    // values and stays there.
    if (energy_speed.refuses(energy_speed.weight_1, values.weight_1)) co_return abort_to_menu();
    values.weight_2 = co_await console.ask_number("WHAT IS THE WEIGHT OF VEH.#2");
    if (energy_speed.refuses(energy_speed.weight_2, values.weight_2)) co_return abort_to_menu();
    values.drag_factor = co_await console.ask_number("WHAT IS THE DRAG FACTOR");
    co_await ask_skid_distances(console, values);
    co_await ask_push_and_climb(console, values);
    // Kept whole, because the record takes the full working while the screen needs just the speed
    // from it.
    const formulas::Worked worked = worked_speed(values);
    // Stored once, so that the number shown and the number recorded are the same.
    values.speed = worked[energy_speed.speed];
    blank_lines(console, 2);
    console.print_text("THE SPEED OF THE SUSPECT VEH. (#1) IS ", Then::stay_on_line);
    console.print_number(values.speed, Then::stay_on_line);
    console.print_text("MPH.", Then::end_line);
    // The working and the result go into the record first, since write_record_entry() is handed
    // that same record afterwards.
    record.calculated(worked);
    record.result("speed of the suspect veh. (#1)", values.speed, formulas::Unit::mph_abbreviated);
    write_record_entry(console, record);
    console.blank_line();
    console.print_text("HIT <ENTER> TO RETURN TO MENU ", Then::end_line);
    // Holds the result on the screen until the user answers; the answer is stored but does not
    // change how the screen ends.
    values.pause_answer = co_await console.pause_for_number("");
    co_return ScreenEnding::after_result;
}

}  // namespace korvanex
