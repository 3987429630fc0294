#include "screens/collision_energy.h"

#include <string_view>

namespace korvanex {

using namespace literals;

namespace {

// This unit's fault addresses are 000D:PPPP.
constexpr ErrorUnit at{0x000D};

// One text of 132 characters: it wraps after "EDU-" and its two blanks.
constexpr std::string_view estimate_note =
    "THE ESTIMATES CALCULATED IN THIS FORMULA MAY VARY ALOT.  USE THIS ONE FOR EDU-  "
    "CATED GUESSES IF THERE IS NO OTHER METHOD AVAILABLE.";

void ask_skid_distances(Console& console, WorkingValues& values) {
    console.clear_screen();
    console.print_text("ENTER THE SKID DISTANCES OF VEH.#1 (IN FT.) FOR:", Then::end_line);
    console.blank_line();
    // Round the vehicle, from the left front.
    values.left_front_skid = console.ask_number("LEFT FRONT");
    values.right_front_skid = console.ask_number("RIGHT FRONT");
    values.right_rear_skid = console.ask_number("RIGHT REAR");
    values.left_rear_skid = console.ask_number("LEFT REAR");
}

void ask_push_and_climb(Console& console, WorkingValues& values) {
    console.clear_screen();
    values.sideways_distance = console.ask_number("ENTER DISTANCE (IN FT.) #2 MOVED SIDEWAYS BY #1");
    console.print_text("ENTER HEIGHT OF INCLINE TAKEN BY #1 AFTER COLLISION", Then::end_line);
    values.incline_height = console.ask_number("ENTER 0 IF NONE");
    // A climb of less than 3 feet does not count.
    if (values.incline_height < 3_r) values.incline_height = Real();
}

// The formulas in the order they are worked out.
void record_speed(CaseRecord& record, const WorkingValues& values) {
    const Symbol w1 = {"W1", "weight of veh. #1", "LBS.", values.weight_1};
    const Symbol w2 = {"W2", "weight of veh. #2", "LBS.", values.weight_2};
    const Symbol f = {"f", "drag factor", "", values.drag_factor};
    const Symbol wf = {"WF", "weight on a front wheel", "LBS.", values.front_wheel_weight};
    const Symbol wr = {"WR", "weight on a rear wheel", "LBS.", values.rear_wheel_weight};
    const Symbol elf = {"ELF", "energy of the left front skid", "FT.-LBS.", values.left_front_energy};
    const Symbol erf = {"ERF", "energy of the right front skid", "FT.-LBS.", values.right_front_energy};
    const Symbol err = {"ERR", "energy of the right rear skid", "FT.-LBS.", values.right_rear_energy};
    const Symbol elr = {"ELR", "energy of the left rear skid", "FT.-LBS.", values.left_rear_energy};
    const Symbol ei = {"EI", "energy of the incline", "FT.-LBS.", values.incline_energy};
    const Symbol es = {"ES", "energy of pushing veh. #2 sideways", "FT.-LBS.", values.sideways_energy};
    const Symbol ek = {"EK", "energy of the skids", "FT.-LBS.", values.skid_energy};
    const Symbol et = {"ET", "total energy", "FT.-LBS.", values.total_energy};
    record.formula("WF = W1 × .3", {wf, w1});
    record.formula("WR = W1 × .2", {wr, w1});
    record.formula("ELF = LF × f × WF", {elf, {"LF", "left front skid", "FEET", values.left_front_skid}, f, wf});
    record.formula("ERF = RF × f × WF", {erf, {"RF", "right front skid", "FEET", values.right_front_skid}, f, wf});
    record.formula("ERR = RR × f × WR", {err, {"RR", "right rear skid", "FEET", values.right_rear_skid}, f, wr});
    record.formula("ELR = LR × f × WR", {elr, {"LR", "left rear skid", "FEET", values.left_rear_skid}, f, wr});
    record.formula("EI = I × W1", {ei, {"I", "height of the incline (0 below 3)", "FEET", values.incline_height}, w1});
    record.formula("ES = P × W2 × f", {es, {"P", "distance #2 moved sideways", "FEET", values.sideways_distance}, w2, f});
    record.formula("EK = ELF + ERF + ERR + ELR", {ek, elf, erf, err, elr});
    record.formula("ET = EK + ES + EI", {et, ek, es, ei});
    record.formula("S = √(ET / W1) × 5.5", {{"S", "speed of the suspect veh. (#1)", "MPH", values.speed}, et, w1});
    record.result("speed of the suspect veh. (#1)", values.speed, "MPH");
}

void compute_speed(WorkingValues& values) {
    // Each front wheel carries 0.3 of the weight, each rear wheel 0.2.
    values.front_wheel_weight = at(0x0001, values.weight_1 * 0.3_r);
    values.rear_wheel_weight = at(0x0002, values.weight_1 * 0.2_r);
    const Real left_front_work = at(0x0003, values.left_front_skid * values.drag_factor);
    values.left_front_energy = at(0x0004, left_front_work * values.front_wheel_weight);
    const Real right_front_work = at(0x0005, values.right_front_skid * values.drag_factor);
    values.right_front_energy = at(0x0006, right_front_work * values.front_wheel_weight);
    const Real right_rear_work = at(0x0007, values.right_rear_skid * values.drag_factor);
    values.right_rear_energy = at(0x0008, right_rear_work * values.rear_wheel_weight);
    const Real left_rear_work = at(0x0009, values.left_rear_skid * values.drag_factor);
    values.left_rear_energy = at(0x000A, left_rear_work * values.rear_wheel_weight);
    values.incline_energy = at(0x000B, values.incline_height * values.weight_1);
    const Real pushed_weight = at(0x000C, values.sideways_distance * values.weight_2);
    values.sideways_energy = at(0x000D, pushed_weight * values.drag_factor);
    Real skid_energy = at(0x000E, values.left_front_energy + values.right_front_energy);
    skid_energy = at(0x000F, skid_energy + values.right_rear_energy);
    values.skid_energy = at(0x0010, skid_energy + values.left_rear_energy);
    const Real spent_energy = at(0x0011, values.skid_energy + values.sideways_energy);
    values.total_energy = at(0x0012, spent_energy + values.incline_energy);
    const Real energy_per_pound = at(0x0013, values.total_energy / values.weight_1);
    const Real root = at(0x0014, square_root(energy_per_pound));
    values.speed = at(0x0015, root * 5.5_r);
}

}  // namespace

ScreenEnding collision_energy_screen(Console& console, WorkingValues& values, CaseRecord& record) {
    console.clear_screen();
    console.print_text("*** NOTE ***", Then::end_line);
    console.print_text(estimate_note, Then::end_line);
    values.continue_answer = console.ask_text("PRESS <ENTER> TO CONTINUE...");
    console.clear_screen();
    values.weight_1 = console.ask_number("WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)");
    if (is_zero(values.weight_1)) return abort_to_menu();
    values.weight_2 = console.ask_number("WHAT IS THE WEIGHT OF VEH.#2");
    if (is_zero(values.weight_2)) return abort_to_menu();
    values.drag_factor = console.ask_number("WHAT IS THE DRAG FACTOR");
    ask_skid_distances(console, values);
    ask_push_and_climb(console, values);
    compute_speed(values);
    blank_lines(console, 2);
    console.print_text("THE SPEED OF THE SUSPECT VEH. (#1) IS ", Then::stay_on_line);
    console.print_number(values.speed, Then::stay_on_line);
    console.print_text("MPH.", Then::end_line);
    record_speed(record, values);
    write_record_entry(console, record);
    console.blank_line();
    console.print_text("HIT <ENTER> TO RETURN TO MENU ", Then::end_line);
    values.pause_answer = console.ask_number("");
    return ScreenEnding::after_result;
}

}  // namespace korvanex
