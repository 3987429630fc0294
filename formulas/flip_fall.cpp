#include "formulas/flip_fall.h"

namespace korvanex::formulas {

using namespace literals;

namespace {
// This unit's fault addresses are 000A:PPPP.
constexpr ErrorUnit at{0x000A};
}  // namespace

// The guard tests the difference before the root is taken, and uses no fault place. D = 50 and V =
// 14 give 50 / 6 × 3.87 = 32.25.
const Formula& flip_vault_formula() {
    static const Formula formula{
        at(0x0001), {"S", "speed of the car", Unit::mph},
        {{"D", "horizontal distance from POI to POR", Unit::feet}, {"V", "vertical distance from POI to POR", Unit::feet}},
        [](Term D, Term V) { return D / square_root(nonzero(D - V)) * 3.87_r; }};
    return formula;
}

// The root is taken before the zero test, so a negative difference fails there.
// The screen asks for the grade "IN + OR - %", but the formula takes it as a
// fraction: its legend says so, for whoever reads the program's own words.
const Formula& fall_formula() {
    static const Formula formula{at(0x0005), {"S", "speed of the car", Unit::mph},
                                 {{"D", "horizontal distance from POI to POR", Unit::feet},
                                  {"V", "vertical distance", Unit::feet},
                                  {"G", "grade of the road as a decimal fraction (.05 for 5 %)", Unit::none}},
                                 [](Term D, Term V, Term G) { return D / nonzero(square_root(G * D - V)) * 2.74_r; }};
    return formula;
}

const FlipVaultSpeed& flip_vault_speed() {
    static const FlipVaultSpeed calculation;
    return calculation;
}

const FallSpeed& fall_speed() {
    static const FallSpeed calculation;
    return calculation;
}

}  // namespace korvanex::formulas
