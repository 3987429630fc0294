/*
 * Gathers the formulas and calculations under the names the command line uses. Chained structs
 * feed one formula's answer straight into the next, and command_calculations() sets them beside
 * the plain calculations as variants of a command; command_calculation() finds an entry by name.
 * The tables and the chained calculations are function statics, built on first use, so the
 * pointers between them stay good.
 */
#include "formulas/catalogue.h"

#include <algorithm>

#include "formulas/collision_energy.h"
#include "formulas/combined_conversions.h"
#include "formulas/crush_damage.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "formulas/yaw_radius.h"

namespace korvanex::formulas {

namespace {

// Items 1 and 7: the drag factor of a test skid, carried exactly into the
// speed of the accident skid.
struct SkidSpeedFromTestSkid : Calculation {
    // Members are initialised in the order they are declared and each takes the next index, so an
    // input must stand above the results that use it. work() expects its inputs in this same
    // order.
    Quantity distance = input("distance", Unit::feet);
    Quantity test_speed = input("test-speed", Unit::mph, must_not_be_zero);
    Quantity test_skid = input("test-skid", Unit::feet, must_not_be_zero);
    Quantity drag = result("drag", drag_factor_formula(), {test_speed, test_skid});
    Quantity speed = result("speed", skid_speed_formula(), {distance, drag});
};

// Items 2 and 6: the radius of the curve, carried exactly into the speed.
struct YawSpeedFromChord : Calculation {
    // A zero chord or ordinate ends the evaluation before the first formula, since evaluate() goes
    // through the inputs before the steps.
    Quantity chord = input("chord", Unit::feet, must_not_be_zero);
    Quantity ordinate = input("ordinate", Unit::feet, must_not_be_zero);
    Quantity drag = input("drag");
    Quantity radius = result("radius", curve_radius_formula(), {chord, ordinate});
    Quantity speed = result("speed", yaw_speed_formula(), {radius, drag});
};

// Item 11 after "YES": the reduced factor stands in for the factor, and a
// zero one is taken as 1.
struct DamageSpeedOfRearOrSide : Calculation {
    Quantity weight = input("weight", Unit::pounds, must_not_be_zero);
    Quantity factor = input("factor", Unit::energy_factor);
    // The rule acts on the reduced factor, not on the answer: 4 gives 4 - 4 × .25 = 3 and is kept,
    // while 0 gives 0, which becomes 1. Placed on the input, it would turn 0 into 1 first, and the
    // speed would come from .75.
    Quantity reduced = step(reduced_energy_factor_formula(), {factor}, zero_taken_as(1_r));
    Quantity speed = result("speed", damage_speed_formula(), {reduced, weight});
    Quantity low = result("low", lowest_speed_formula(), {speed});
    Quantity high = result("high", highest_speed_formula(), {speed});
};

// Each type gets its own static instance; a Calculation cannot be copied, so the catalogue points
// to it.
template <class Chained>
const Calculation& chained() {
    static const Chained calculation;
    return calculation;
}

}  // namespace

const std::vector<const Formula*>& every_formula() {
    // The combined speed has a formula for each count and the wheel energy one for each wheel, so
    // each stands here on its own line.
    static const std::vector<const Formula*> formulas = {
        &drag_factor_formula(),
        &skid_speed_formula(),
        &skid_distance_formula(),
        &curve_radius_formula(),
        &yaw_speed_formula(),
        &flip_vault_formula(),
        &fall_formula(),
        &combined_speed_formula(2),
        &combined_speed_formula(3),
        &combined_speed_formula(4),
        &mph_to_fps_formula(),
        &fps_to_mph_formula(),
        &reduced_energy_factor_formula(),
        &damage_speed_formula(),
        &lowest_speed_formula(),
        &highest_speed_formula(),
        &front_wheel_weight_formula(),
        &rear_wheel_weight_formula(),
        &wheel_energy_formula(Wheel::left_front),
        &wheel_energy_formula(Wheel::right_front),
        &wheel_energy_formula(Wheel::right_rear),
        &wheel_energy_formula(Wheel::left_rear),
        &incline_energy_formula(),
        &sideways_energy_formula(),
        &skid_energy_formula(),
        &total_energy_formula(),
        &energy_speed_formula(),
    };
    return formulas;
}

CommandCalculation::CommandCalculation(std::string_view command_name, std::initializer_list<int> menu_items,
                                       std::initializer_list<CalculationVariant> its_variants,
                                       std::optional<std::string_view> choice_input, bool default_choice)
    : name(command_name),
      items(menu_items),
      variants(its_variants),
      choice(choice_input),
      choice_default(default_choice) {}

const std::vector<CommandCalculation>& command_calculations() {
    // Empty braces after a calculation leave its choice unset. Only damage-speed picks its variant
    // by an answer: false goes with the factor as given, true with the reduced one, and no answer
    // counts as false.
    static const std::vector<CommandCalculation> calculations = {
        {"skid-speed", {1, 7}, {{&skid_speed(), {}}, {&chained<SkidSpeedFromTestSkid>(), {}}}, {}},
        {"drag-factor", {1, 7}, {{&drag_factor(), {}}}, {}},
        {"skid-distance", {8}, {{&skid_distance(), {}}}, {}},
        {"curve-radius", {2, 6}, {{&curve_radius(), {}}}, {}},
        {"yaw-speed", {2, 6}, {{&yaw_speed(), {}}, {&chained<YawSpeedFromChord>(), {}}}, {}},
        {"flip-vault-speed", {3}, {{&flip_vault_speed(), {}}}, {}},
        {"fall-speed", {4}, {{&fall_speed(), {}}}, {}},
        {"combined-speed",
         {5},
         {{&combined_speed(2), {}}, {&combined_speed(3), {}}, {&combined_speed(4), {}}},
         {}},
        {"mph-to-fps", {9}, {{&mph_to_fps(), {}}}, {}},
        {"fps-to-mph", {10}, {{&fps_to_mph(), {}}}, {}},
        {"damage-speed",
         {11},
         {{&damage_speed(), false}, {&chained<DamageSpeedOfRearOrSide>(), true}},
         "rear-or-side",
         false},
        {"energy-speed", {12}, {{&energy_speed(), {}}}, {}},
    };
    return calculations;
}

const CommandCalculation* command_calculation(std::string_view name) {
    const auto& all = command_calculations();
    const auto found =
        std::find_if(all.begin(), all.end(), [name](const CommandCalculation& calculation) { return calculation.name == name; });
    // Null for an unknown name; otherwise a pointer into the static vector, which does not change
    // once built.
    return found == all.end() ? nullptr : &*found;
}

}  // namespace korvanex::formulas
