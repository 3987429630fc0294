#pragma once
// Speeds: the combined speed of two to four speed components, and the
// conversions between miles per hour and feet per second.

#include <cstddef>

#include "formulas/calculation.h"

namespace korvanex::formulas {

// S = √(S1^2 + S2^2 [+ S3^2 [+ S4^2]]), for 2, 3 or 4 speeds.
const Formula& combined_speed_formula(std::size_t count);
// V = S × 1.47
const Formula& mph_to_fps_formula();
// S = V × .6802721: a product with the Real nearest to 1/1.47, not a division.
const Formula& fps_to_mph_formula();

// The squares are added in the order the speeds were asked.
class CombinedSpeed : public Calculation {
public:
    static constexpr std::size_t fewest = 2;
    static constexpr std::size_t most = 4;

    explicit CombinedSpeed(std::size_t count);
    const Quantity speed;
};

struct MphToFps : Calculation {
    Quantity speed = input("speed", Unit::mph);
    Quantity speed_fps = result("speed", mph_to_fps_formula(), {speed});
};

struct FpsToMph : Calculation {
    Quantity speed = input("speed", Unit::feet_per_second);
    Quantity speed_mph = result("speed", fps_to_mph_formula(), {speed});
};

// `count` from CombinedSpeed::fewest to CombinedSpeed::most.
const CombinedSpeed& combined_speed(std::size_t count);
const MphToFps& mph_to_fps();
const FpsToMph& fps_to_mph();

}  // namespace korvanex::formulas
