#pragma once
// A yaw: the radius of the curve from its chord and middle ordinate, and the
// speed of a car on a curve of that radius. Lengths in feet, the speed in
// miles per hour.

#include "formulas/calculation.h"

namespace korvanex::formulas {

// R = C^2 × .125 / M + M × .5
const Formula& curve_radius_formula();
// S = √(R × f) × 3.87
const Formula& yaw_speed_formula();

// The radius of a curve; no result for a zero chord or middle ordinate.
struct CurveRadius : Calculation {
    Quantity chord = input("chord", Unit::feet, must_not_be_zero);
    Quantity ordinate = input("ordinate", Unit::feet, must_not_be_zero);
    Quantity radius = result("radius", curve_radius_formula(), {chord, ordinate});
};

// The speed on a curve, with no guard: a zero radius gives 0.
struct YawSpeed : Calculation {
    Quantity radius = input("radius", Unit::feet);
    Quantity drag = input("drag");
    Quantity speed = result("speed", yaw_speed_formula(), {radius, drag});
};

// The speed as the radius question of the screens takes its answer: an
// empty answer, or 0, keeps the radius offered (the one just worked out, or
// 0 when none was).
struct YawSpeedAtOfferedRadius : Calculation {
    explicit YawSpeedAtOfferedRadius(Real offered) : radius(input("radius", Unit::feet, zero_taken_as(offered))) {}
    Quantity radius;
    Quantity drag = input("drag");
    Quantity speed = result("speed", yaw_speed_formula(), {radius, drag});
};

const CurveRadius& curve_radius();
const YawSpeed& yaw_speed();

}  // namespace korvanex::formulas
