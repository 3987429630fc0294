/*
 * Builds the two yaw formulas and their calculations, each once, on the first call that asks for
 * it. A calculation's members fetch their formula as they are initialised, so the order in which
 * callers ask does not matter.
 */
#include "formulas/yaw_radius.h"

namespace korvanex::formulas {

using namespace literals;

namespace {
// This unit's fault addresses are 0009:PPPP.
constexpr ErrorUnit at{0x0009};
}  // namespace

// A chord of 40 and an ordinate of 2 give 1600 × .125 / 2 + 1 = 101 feet.
const Formula& curve_radius_formula() {
    static const Formula formula{at(0x0001), {"R", "radius of the curve", Unit::feet},
                                 {{"C", "chord", Unit::feet}, {"M", "middle ordinate", Unit::feet}},
                                 [](Term C, Term M) { return square(C) * 0.125_r / M + M * 0.5_r; }};
    return formula;
}

// R = 200 and f = 0.5 give √100 × 3.87 = 38.7.
const Formula& yaw_speed_formula() {
    static const Formula formula{at(0x0006), {"S", "speed of the car", Unit::mph},
                                 {{"R", "radius", Unit::feet}, {"f", "drag factor"}},
                                 [](Term R, Term f) { return square_root(R * f) * 3.87_r; }};
    return formula;
}

const CurveRadius& curve_radius() {
    static const CurveRadius calculation;
    return calculation;
}

const YawSpeed& yaw_speed() {
    static const YawSpeed calculation;
    return calculation;
}

}  // namespace korvanex::formulas
