/*
 * Names the kinds of spread and reduces each to one standard uncertainty, the figure first-order
 * propagation works with.
 */
#include "uncertainty/methods/distribution.h"

#include <cmath>

namespace korvanex::uncertainty {

std::string_view spread_name(Spread spread) {
    switch (spread) {
        case Spread::fixed: return "fixed";
        case Spread::range: return "range";
        case Spread::uniform: return "uniform";
        case Spread::normal: return "normal";
        case Spread::triangular: return "triangular";
    }
    return "fixed";
}

double InputValue::standard_uncertainty() const {
    const double a = low.to_double();
    const double b = high.to_double();
    switch (spread) {
        case Spread::fixed: return 0;
        case Spread::range:
        // A range counts as a uniform: 10 to 16 gives 3 / √3, about 1.73.
        case Spread::uniform: return (b - a) / 2 / std::sqrt(3.0);
        case Spread::normal: return sd.to_double();
        case Spread::triangular: {
            const double c = mode.to_double();
            // For a = 0, b = 6 and c = 3 this is √(27 / 18), about 1.22.
            return std::sqrt((a * a + b * b + c * c - a * b - a * c - b * c) / 18);
        }
    }
    return 0;
}

}  // namespace korvanex::uncertainty
