#pragma once
// Skids: the drag factor of a test skid, the speed of a car from its skid,
// and the skid a speed leaves. Speeds in miles per hour, lengths in feet.

#include "formulas/calculation.h"

namespace korvanex::formulas {

// f = S^2 / (D × 30)
const Formula& drag_factor_formula();
// S = √(D × f) × 5.5
const Formula& skid_speed_formula();
// D = S^2 / (f × 30)
const Formula& skid_distance_formula();

// The drag factor of a test skid; no result for a zero speed or length.
struct DragFactor : Calculation {
    Quantity test_speed = input("test-speed", Unit::mph, must_not_be_zero);
    Quantity test_skid = input("test-skid", Unit::feet, must_not_be_zero);
    Quantity drag = result("drag", drag_factor_formula(), {test_speed, test_skid});
};

// The speed of a car from its skid, with no guard: a zero answer gives 0.
struct SkidSpeed : Calculation {
    Quantity distance = input("distance", Unit::feet);
    Quantity drag = input("drag");
    Quantity speed = result("speed", skid_speed_formula(), {distance, drag});
};

// The length of skid a speed leaves; no result for a zero speed or drag factor.
struct SkidDistance : Calculation {
    Quantity speed = input("speed", Unit::mph, must_not_be_zero);
    Quantity drag = input("drag", Unit::none, must_not_be_zero);
    Quantity distance = result("distance", skid_distance_formula(), {speed, drag});
};

const DragFactor& drag_factor();
const SkidSpeed& skid_speed();
const SkidDistance& skid_distance();

}  // namespace korvanex::formulas
