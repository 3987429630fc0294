#pragma once
// A value of a calculation with its uncertainty, as the methods take it:
// fixed, a range, or a distribution (uniform, normal, triangular), with the
// nominal value of the point calculation and the box of the range method.

#include <string_view>

#include "numbers/real.h"

namespace korvanex::uncertainty {

enum class Spread : unsigned char { fixed, range, uniform, normal, triangular };

std::string_view spread_name(Spread spread);  // "fixed", "range", ...

struct InputValue {
    Spread spread = Spread::fixed;
    // The value of the point calculation: the number itself, the Real
    // nearest the middle of a range or uniform, the mean of a normal, the
    // mode of a triangular.
    Real nominal;
    // The box of the range method: a normal spans its mean ± 3 standard
    // deviations.
    Real low;
    Real high;
    Real mean;  // a normal's
    Real sd;
    Real mode;  // a triangular's

    bool is_uncertain() const { return spread != Spread::fixed; }
    // The standard uncertainty: half-width/√3 for a range or uniform,
    // √((a² + b² + c² − ab − ac − bc)/18) for a triangular, SD for a normal.
    double standard_uncertainty() const;
};

}  // namespace korvanex::uncertainty
