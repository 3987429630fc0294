#include "screens/crush_damage.h"

#include <array>
#include <string>
#include <string_view>

#include "formulas/crush_damage.h"

namespace korvanex {

using namespace literals;

namespace {

// A line of a reference table: blanks, a text, blanks, a text.
struct TableLine {
    int indent;
    std::string_view left;
    int gap;
    std::string_view right;
};

// Autos over 3000 lbs, rows 8 to 12.
constexpr std::array heavy_auto_factors = {
    TableLine{10, "AVERAGE DEFORMATION", 13, "FRONTAL ENERGY PER CU.FT."},
    TableLine{16, "(INCHES)", 24, "(FT.- LBS.)"},
    TableLine{19, "12", 30, "6000 *"},
    TableLine{19, "24", 30, "7000 *"},
    TableLine{19, "36", 30, "8000 *"},
};

// Autos under 3000 lbs, rows 5 to 9; this table has no line of units.
constexpr std::array light_auto_factors = {
    TableLine{10, "AVERAGE DEFORMATION", 15, "FRONTAL ENERGY PER CU. FT."},
    TableLine{0, "", 0, ""},
    TableLine{21, "12", 31, "4000 *"},
    TableLine{21, "24", 31, "5000 *"},
    TableLine{21, "36", 31, "6000 *"},
};

std::string indented(int blanks, std::string_view text) { return std::string(to_index(blanks), ' ').append(text); }

void print_table(Console& console, const auto& lines) {
    for (const TableLine& line : lines) {
        console.print_text(indented(line.indent, line.left) + indented(line.gap, line.right), Then::end_line);
    }
}

// "AUTOS WEIGHING *MORE* THAN ...", with only the middle word in red.
void print_weight_class(Console& console, std::string_view emphasised, std::string_view rest) {
    console.print_text("AUTOS WEIGHING ", Then::stay_on_line);
    console.set_color(colors::warning);
    console.print_text(emphasised, Then::stay_on_line);
    console.set_color(colors::screen);
    console.print_text(rest, Then::end_line);
}

Task<> show_introduction(Console& console, WorkingValues& values) {
    console.clear_screen();
    console.print_text("SPEED BY ENERGY - DETERMINED BY AMOUNT OF DAMAGE", Then::end_line);
    blank_lines(console, 2);
    console.print_text("AFTER DETERMINING THE AMOUNT OF 'CRUSH' BY MEASUREMENT", Then::end_line);
    console.print_text("HIT <ENTER> TO CALL 'VEHICLE ENERGY FACTORS'", Then::end_line);
    values.pause_answer = co_await console.pause_for_number("");
}

Task<> show_heavy_auto_factors(Console& console, WorkingValues& values) {
    console.clear_screen();
    console.locate(2, 28);
    console.print_text("VEHICLE ENERGY FACTORS", Then::end_line);
    console.print_text(indented(24, "(PROBABLE ACCURACY +OR- 20%)"), Then::end_line);
    blank_lines(console, 2);
    console.locate(6, 22);
    print_weight_class(console, "*MORE* ", "THAN 3000 LBS");
    console.blank_line();
    print_table(console, heavy_auto_factors);
    blank_lines(console, 2);
    console.print_text(indented(6, "(ENERGY FACTORS FOR AUTOS *LESS* THAN 3000 LBS ON NEXT FUNCTION"), Then::end_line);
    console.blank_line();
    values.pause_answer = co_await console.pause_for_number(indented(23, "HIT <ENTER> TO CONTINUE "));
}

Task<> show_light_auto_factors(Console& console, WorkingValues& values) {
    console.clear_screen();
    console.locate(2, 20);
    print_weight_class(console, "*LESS* ", "THAN 3000 LBS.");
    blank_lines(console, 2);
    print_table(console, light_auto_factors);
    blank_lines(console, 2);
    values.pause_answer = co_await console.pause_for_number(indented(26, "HIT <ENTER> TO CONTINUE "));
}

// A rear or side collision takes the factor reduced by a quarter; it stands
// in for the factor the weight page would otherwise ask for.
Task<> rear_or_side_step(Console& console, WorkingValues& values, CaseRecord& record) {
    console.blank_line();
    const Real table_factor = co_await console.ask_number("ENTER 'ENERGY FACTOR' ");
    const auto& reduced_energy_factor = formulas::reduced_energy_factor();
    const formulas::Worked worked = reduced_energy_factor.work({table_factor});
    values.energy_factor = worked[reduced_energy_factor.reduced];
    record.calculated(worked);
}

// True when the rear-or-side step has given the energy factor.
Task<bool> ask_kind_of_collision(Console& console, WorkingValues& values, CaseRecord& record) {
    console.clear_screen();
    console.locate(5, 10);
    console.print_text("WAS COLLISION REAR OR SIDE COLLISION? ", Then::stay_on_line);
    // The prompt is not moved to a new row: it wraps, "(YES) OR (NO)" on row 6.
    values.rear_side_answer = co_await console.ask_text(indented(52, "(YES) OR (NO)  "));
    if (values.rear_side_answer != "YES") co_return false;
    co_await rear_or_side_step(console, values, record);
    co_return true;
}

void show_speed_range(Console& console, const WorkingValues& values) {
    blank_lines(console, 2);
    console.print_text("THE SPEED OF THE VEHICLE IS BETWEEN ", Then::stay_on_line);
    console.print_number(values.low_speed, Then::stay_on_line);
    console.print_text(" MPH AND ", Then::stay_on_line);
    console.print_number(values.high_speed, Then::stay_on_line);
    console.print_text(" MPH.", Then::end_line);
}

}  // namespace

Task<ScreenEnding> crush_damage_screen(Console& console, WorkingValues& values, CaseRecord& record) {
    const auto& damage_speed = formulas::damage_speed();
    // Runs again, without a reset, until the answer is exactly 1; each pass
    // is a calculation of its own in the record.
    for (;;) {
        record.begin_again();
        co_await show_introduction(console, values);
        co_await show_heavy_auto_factors(console, values);
        co_await show_light_auto_factors(console, values);
        const bool factor_given = co_await ask_kind_of_collision(console, values, record);
        console.clear_screen();
        console.locate(5, 10);
        values.vehicle_weight = co_await console.ask_number("WHAT IS THE WEIGHT OF THE VEHICLE ");
        if (damage_speed.refuses(damage_speed.weight, values.vehicle_weight)) co_return abort_to_menu();
        if (factor_given) {
            // The result keeps its rows: go on where the factor's answer would have ended.
            console.locate(8, 1);
        } else {
            console.locate(7, 18);
            values.energy_factor = co_await console.ask_number("WHAT IS THE ENERGY FACTOR ");
        }
        const formulas::Worked worked = damage_speed.work({values.vehicle_weight, values.energy_factor});
        values.speed = worked[damage_speed.speed];
        values.low_speed = worked[damage_speed.low];
        values.high_speed = worked[damage_speed.high];
        show_speed_range(console, values);
        record.calculated(worked);
        record.result("lowest speed of the vehicle", values.low_speed, formulas::Unit::mph_abbreviated);
        record.result("highest speed of the vehicle", values.high_speed, formulas::Unit::mph_abbreviated);
        write_record_entry(console, record);
        blank_lines(console, 2);
        console.print_text("TO RUN AGAIN HIT <ENTER>", Then::end_line);
        values.run_again_answer = co_await console.ask_number("TO RETURN TO MENU, TYPE '1' ");
        if (values.run_again_answer == 1_r) co_return ScreenEnding::after_result;
    }
}

}  // namespace korvanex
