/*
 * Works out a speed from an energy factor and a weight, then the range one fifth below and above
 * it. The quarter reduction is a separate calculation with its own factor as input.
 */
#include "formulas/crush_damage.h"

namespace korvanex::formulas {

namespace {

// This unit's fault addresses are 000C:PPPP.
constexpr ErrorUnit at{0x000C};

constexpr Symbol speed = {"S", "speed", Unit::mph};

}  // namespace

// A factor of 80 gives 80 - 20 = 60. The product takes place 1 and the subtraction place 2.
const Formula& reduced_energy_factor_formula() {
    static const Formula formula{at(0x0001), {"E", "energy factor reduced by a quarter", Unit::energy_factor},
                                 {{"F", "energy factor from the table", Unit::energy_factor}},
                                 [](Term F) { return F - F * 0.25_r; }};
    return formula;
}

// E = 45000 and W = 3220 give 2898000 / 3220 = 900, so a speed of 30.
const Formula& damage_speed_formula() {
    static const Formula formula{
        at(0x0003), speed, {{"E", "energy factor", Unit::energy_factor}, {"W", "weight of the vehicle", Unit::pounds}},
        [](Term E, Term W) { return square_root(E * 64.4_r / W); }};
    return formula;
}

// One fifth either side: a division by 5, not a product with 0.2.
const Formula& lowest_speed_formula() {
    static const Formula formula{at(0x0006), {"L", "lowest speed", Unit::mph}, {speed},
                                 [](Term S) { return S - S / 5_r; }};
    return formula;
}

// A speed of 30 gives 6 + 30 = 36, against a lowest speed of 24.
const Formula& highest_speed_formula() {
    static const Formula formula{at(0x0008), {"H", "highest speed", Unit::mph}, {speed},
                                 [](Term S) { return S / 5_r + S; }};
    return formula;
}

const ReducedEnergyFactor& reduced_energy_factor() {
    static const ReducedEnergyFactor calculation;
    return calculation;
}

const DamageSpeed& damage_speed() {
    static const DamageSpeed calculation;
    return calculation;
}

}  // namespace korvanex::formulas
