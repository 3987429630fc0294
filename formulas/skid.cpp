/*
 * Holds the skid formulas that link speed, skid length and drag factor, each solved for a
 * different one of the three. A shared calculation, built on first use, pairs each formula with
 * its inputs.
 */
#include "formulas/skid.h"

namespace korvanex::formulas {

using namespace literals;

namespace {
// This unit's fault addresses are 0008:PPPP.
constexpr ErrorUnit at{0x0008};
}  // namespace

// A 30 M.P.H. test skid of 40 feet gives 900 / 1200 = .75.
const Formula& drag_factor_formula() {
    static const Formula formula{at(0x0001), {"f", "drag factor"},
                                 {{"S", "speed of the test skid", Unit::mph}, {"D", "length of the test skid", Unit::feet}},
                                 [](Term S, Term D) { return square(S) / (D * 30_r); }};
    return formula;
}

// The product, the root and the last product take places 4 to 6, so the next formula starts at 7.
const Formula& skid_speed_formula() {
    static const Formula formula{at(0x0004), {"S", "speed of the car", Unit::mph},
                                 {{"D", "length of the accident skid", Unit::feet}, {"f", "drag factor"}},
                                 [](Term D, Term f) { return square_root(D * f) * 5.5_r; }};
    return formula;
}

// S = 30 and f = .75 give 900 / 22.5 = 40 feet.
const Formula& skid_distance_formula() {
    static const Formula formula{at(0x0007), {"D", "distance of the skid", Unit::feet},
                                 {{"S", "speed", Unit::mph}, {"f", "drag factor"}},
                                 [](Term S, Term f) { return square(S) / (f * 30_r); }};
    return formula;
}

const DragFactor& drag_factor() {
    static const DragFactor calculation;
    return calculation;
}

const SkidSpeed& skid_speed() {
    static const SkidSpeed calculation;
    return calculation;
}

const SkidDistance& skid_distance() {
    static const SkidDistance calculation;
    return calculation;
}

}  // namespace korvanex::formulas
