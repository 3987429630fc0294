#pragma once
// The units of the quantities in the formulas. A unit knows how the screens
// spell it, its symbol on the command line, and its metric equivalent, so
// that a figure can be given in both systems without free text.

#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/display.h"
#include "numbers/real.h"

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
// "46.83081 mph": a number with its unit's symbol; a number without a unit
// as it is.
std::string with_unit(std::string number, Unit unit);

// One of a unit in SI units (metres, metres per second, kilograms, joules)
// as an exact ratio of integers: the international foot, mile and pound,
// and the pound-force of standard gravity.
struct SiRatio {
    std::uint64_t numerator;
    std::uint64_t denominator;
};
constexpr SiRatio times(SiRatio a, SiRatio b) { return {a.numerator * b.numerator, a.denominator * b.denominator}; }
namespace si {
inline constexpr SiRatio metre{1, 1};
inline constexpr SiRatio foot{3048, 10000};
inline constexpr SiRatio mile_per_hour{44704, 100000};
inline constexpr SiRatio kilometre_per_hour{10, 36};
inline constexpr SiRatio kilogram{1, 1};
inline constexpr SiRatio pound{45359237, 100000000};
inline constexpr SiRatio standard_gravity{980665, 100000};  // m/s²
inline constexpr SiRatio foot_pound = times(times(foot, pound), standard_gravity);
inline constexpr SiRatio joule{1, 1};
}  // namespace si

// How many of `to` make one of `from`: one division of exact integers, so
// rounded once.
constexpr double factor(SiRatio from, SiRatio to) {
    return static_cast<double>(from.numerator * to.denominator) / static_cast<double>(from.denominator * to.numerator);
}

// The same as an exact decimal, for ratios whose denominator has no prime
// factor but 2 and 5 (every metric equivalent's); any other fails to compile.
consteval DecimalFactor decimal_factor(SiRatio from, SiRatio to) {
    const std::uint64_t common = std::gcd(from.numerator * to.denominator, from.denominator * to.numerator);
    const std::uint64_t numerator = from.numerator * to.denominator / common;
    const std::uint64_t denominator = from.denominator * to.numerator / common;
    std::uint64_t power_of_ten = 1;
    int places = 0;
    while (power_of_ten % denominator != 0) {
        power_of_ten *= 10;
        ++places;
        if (places > 19) throw "no decimal fraction";
    }
    return {numerator * (power_of_ten / denominator), places};
}

// A value's metric equivalent as the record and the command show it:
// "170.8214 m/s", the exact product rounded to seven significant digits;
// none for a unit without one (a drag factor, a grade). The record writes
// it plain ("0.1524 m"); the worksheet as it writes every figure, in a
// Real's layout (".1524 m", "1.609344E+07 km/h").
enum class FigureLayout { plain, as_real };
std::optional<std::string> metric_figure(Real value, Unit unit, FigureLayout layout = FigureLayout::plain);

}  // namespace korvanex::formulas
