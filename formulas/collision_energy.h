#pragma once
// The speed of the suspect vehicle (#1) of a two-vehicle collision from the
// energy spent after it: the skids of its four wheels, each under a share of
// its weight, the push that moved vehicle #2 sideways, and a climb. Weights
// in pounds, distances in feet, energies in foot-pounds.

#include "formulas/calculation.h"

namespace korvanex::formulas {

// WF = W1 × .3, each front wheel's share of the weight
const Formula& front_wheel_weight_formula();
// WR = W1 × .2, each rear wheel's
const Formula& rear_wheel_weight_formula();
// Round the vehicle, from the left front.
enum class Wheel : unsigned char { left_front, right_front, right_rear, left_rear };
// ELF = LF × f × WF, and so for each wheel with its skid and its share
const Formula& wheel_energy_formula(Wheel wheel);
// EI = I × W1
const Formula& incline_energy_formula();
// ES = P × W2 × f
const Formula& sideways_energy_formula();
// EK = ELF + ERF + ERR + ELR
const Formula& skid_energy_formula();
// ET = EK + ES + EI
const Formula& total_energy_formula();
// S = √(ET / W1) × 5.5
const Formula& energy_speed_formula();

// No result for a zero weight of either vehicle; a climb of less than 3 feet
// does not count.
struct EnergySpeed : Calculation {
    Quantity weight_1 = input("weight1", Unit::pounds, must_not_be_zero);
    Quantity weight_2 = input("weight2", Unit::pounds, must_not_be_zero);
    Quantity drag = input("drag");
    Quantity left_front_skid = input("left-front", Unit::feet);
    Quantity right_front_skid = input("right-front", Unit::feet);
    Quantity right_rear_skid = input("right-rear", Unit::feet);
    Quantity left_rear_skid = input("left-rear", Unit::feet);
    Quantity sideways_distance = input("sideways", Unit::feet);
    Quantity incline_height = input("incline", Unit::feet, counts_from(3_r));

    Quantity front_wheel_weight = step(front_wheel_weight_formula(), {weight_1});
    Quantity rear_wheel_weight = step(rear_wheel_weight_formula(), {weight_1});
    Quantity left_front_energy = step(wheel_energy_formula(Wheel::left_front), {left_front_skid, drag, front_wheel_weight});
    Quantity right_front_energy = step(wheel_energy_formula(Wheel::right_front), {right_front_skid, drag, front_wheel_weight});
    Quantity right_rear_energy = step(wheel_energy_formula(Wheel::right_rear), {right_rear_skid, drag, rear_wheel_weight});
    Quantity left_rear_energy = step(wheel_energy_formula(Wheel::left_rear), {left_rear_skid, drag, rear_wheel_weight});
    Quantity incline_energy = step(incline_energy_formula(), {incline_height, weight_1});
    Quantity sideways_energy = step(sideways_energy_formula(), {sideways_distance, weight_2, drag});
    Quantity skid_energy =
        step(skid_energy_formula(), {left_front_energy, right_front_energy, right_rear_energy, left_rear_energy});
    Quantity total_energy = step(total_energy_formula(), {skid_energy, sideways_energy, incline_energy});
    Quantity speed = result("speed", energy_speed_formula(), {total_energy, weight_1});
};

const EnergySpeed& energy_speed();

}  // namespace korvanex::formulas
