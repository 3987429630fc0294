#pragma once
// The units of the quantities in the formulas. A unit knows how the screens
// spell it, its symbol on the command line, and its metric equivalent, so
// that a figure can be given in both systems without free text.

#include <optional>
#include <string_view>

namespace korvanex::formulas {

enum class Unit : unsigned char {
    none,             // a drag factor
    percent,          // the grade of a road, a number on the command line
    feet,
    mph,              // "M.P.H."
    mph_abbreviated,  // the same unit as the damage and energy screens spell it: "MPH"
    feet_per_second,
    pounds,
    foot_pounds,
    energy_factor,    // foot-pounds per cubic foot of crush, a number on the command line
};

// What a unit measures: a value given in another unit of the same kind is
// converted to it.
enum class Measure : unsigned char { number, length, speed, weight, energy };

struct UnitFacts {
    std::string_view spelled;  // as the screens and the record spell it: "FEET", "M.P.H."
    std::string_view symbol;   // on the command line: "ft", "mph"; empty for a number
    Measure measure;
    // The unit in SI terms (metres, metres per second, kilograms, joules): one
    // of it is `in_si` of those.
    double in_si;
};

const UnitFacts& facts(Unit unit);

// The unit in which the record gives a value's metric equivalent, and how
// many of it make one of `unit`; none for a unit without one.
struct MetricUnit {
    std::string_view symbol;  // "km/h", "m/s", "m", "kg", "J"
    double per_unit;
};
std::optional<MetricUnit> metric_equivalent(Unit unit);

}  // namespace korvanex::formulas
