#pragma once
// The units of the quantities in the formulas. A unit knows how the screens
// spell it, its symbol on the command line, and its metric equivalent, so
// that a figure can be given in both systems without free text.

#include <cstdint>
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
enum class Measure : unsigned char { number, length, speed, weight };

struct UnitFacts {
    std::string_view spelled;  // as the screens and the record spell it: "FEET", "M.P.H."
    std::string_view symbol;   // on the command line: "ft", "mph"; empty for a number
};

const UnitFacts& facts(Unit unit);

// One of a unit in SI units (metres, metres per second, kilograms) as an
// exact ratio of integers: the international foot, mile and pound.
struct SiRatio {
    std::uint64_t numerator;
    std::uint64_t denominator;
};
namespace si {
inline constexpr SiRatio metre{1, 1};
inline constexpr SiRatio foot{3048, 10000};
inline constexpr SiRatio mile_per_hour{44704, 100000};
inline constexpr SiRatio kilometre_per_hour{10, 36};
inline constexpr SiRatio kilogram{1, 1};
inline constexpr SiRatio pound{45359237, 100000000};
}  // namespace si

// How many of `to` make one of `from`: one division of exact integers, so
// rounded once.
constexpr double factor(SiRatio from, SiRatio to) {
    return static_cast<double>(from.numerator * to.denominator) / static_cast<double>(from.denominator * to.numerator);
}

// The unit in which the record gives a value's metric equivalent, and how
// many of it make one of `unit`; none for a unit without one.
struct MetricUnit {
    std::string_view symbol;  // "km/h", "m/s", "m", "kg", "J"
    double per_unit;
};
std::optional<MetricUnit> metric_equivalent(Unit unit);

}  // namespace korvanex::formulas
