#include "formulas/catalogue.h"

#include "formulas/collision_energy.h"
#include "formulas/combined_conversions.h"
#include "formulas/crush_damage.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "formulas/yaw_radius.h"

namespace korvanex::formulas {

const std::vector<const Formula*>& every_formula() {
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

}  // namespace korvanex::formulas
