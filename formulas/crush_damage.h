#pragma once
// The speed of a vehicle from the energy of its crush damage: a speed from
// the energy factor of the tables and the vehicle's weight, given as a range
// of one fifth either side. A rear or side collision takes the factor
// reduced by a quarter.

#include "formulas/calculation.h"

namespace korvanex::formulas {

// E = F - F × .25
const Formula& reduced_energy_factor_formula();
// S = √(E × 64.4 / W)
const Formula& damage_speed_formula();
// L = S - S / 5
const Formula& lowest_speed_formula();
// H = S / 5 + S: the fifth is worked out again, with the same result.
const Formula& highest_speed_formula();

// The factor of a rear or side collision.
struct ReducedEnergyFactor : Calculation {
    Quantity factor = input("factor", Unit::energy_factor);
    Quantity reduced = result("factor", reduced_energy_factor_formula(), {factor});
};

// No result for a zero weight; an energy factor of 0 is taken as 1.
struct DamageSpeed : Calculation {
    Quantity weight = input("weight", Unit::pounds, must_not_be_zero);
    Quantity factor = input("factor", Unit::energy_factor, zero_taken_as(1_r));
    Quantity speed = result("speed", damage_speed_formula(), {factor, weight});
    Quantity low = result("low", lowest_speed_formula(), {speed});
    Quantity high = result("high", highest_speed_formula(), {speed});
};

const ReducedEnergyFactor& reduced_energy_factor();
const DamageSpeed& damage_speed();

}  // namespace korvanex::formulas
