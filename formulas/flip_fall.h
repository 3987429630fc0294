#pragma once
// A vehicle that left the ground: its speed from the horizontal and vertical
// distances between where it left the ground and where it came down (POI to
// POR), for a flip or vault and for a fall down a grade. Distances in feet,
// the speed in miles per hour.

#include "formulas/calculation.h"

namespace korvanex::formulas {

// S = D / √(D - V) × 3.87, no result when D - V is zero.
const Formula& flip_vault_formula();
// S = D / √(G × D - V) × 2.74, no result when the root is zero.
const Formula& fall_formula();

struct FlipVaultSpeed : Calculation {
    Quantity distance = input("distance", Unit::feet);
    Quantity height = input("height", Unit::feet);
    Quantity speed = result("speed", flip_vault_formula(), {distance, height});
};

// The grade is used as typed.
struct FallSpeed : Calculation {
    Quantity distance = input("distance", Unit::feet);
    Quantity height = input("height", Unit::feet);
    Quantity grade = input("grade", Unit::percent);
    Quantity speed = result("speed", fall_formula(), {distance, height, grade});
};

const FlipVaultSpeed& flip_vault_speed();
const FallSpeed& fall_speed();

}  // namespace korvanex::formulas
