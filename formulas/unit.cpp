/*
 * Looks up how a unit is spelled and converts values to metric figures. Spellings come from a
 * table indexed by the unit's enum value, and conversions from exact decimal factors computed at
 * compile time.
 */
#include "formulas/unit.h"

#include <array>

namespace korvanex::formulas {

namespace {

// Rows follow the order of `Unit`, and `facts` indexes them without a range check, so a new unit
// needs its row at the same position.
constexpr std::array<UnitFacts, 9> unit_facts = {{
    {"", ""},
    {"%", ""},
    {"FEET", "ft"},
    {"M.P.H.", "mph"},
    {"MPH", "mph"},
    {"F.P.S.", "ft/s"},
    {"LBS.", "lb"},
    {"FT.-LBS.", "ft-lb"},
    {"FT.-LBS.", ""},
}};

}  // namespace

const UnitFacts& facts(Unit unit) { return unit_facts[static_cast<std::size_t>(unit)]; }

std::string with_unit(std::string number, Unit unit) {
    const std::string_view symbol = facts(unit).symbol;
    if (!symbol.empty()) number.append(" ").append(symbol);
    return number;
}

std::optional<std::string> metric_figure(Real value, Unit unit, FigureLayout layout) {
    // The factor stays an exact decimal, 0.3048 for feet and 1.609344 for miles per hour, so 60
    // mph gives "96.56064 km/h".
    const auto in = [value, layout](DecimalFactor per_unit, std::string_view symbol) {
        constexpr int significant_digits = 7;
        return (layout == FigureLayout::plain ? plain_decimal_product(value, per_unit, significant_digits)
                                              : shown_decimal_product(value, per_unit, significant_digits))
            .append(" ")
            .append(symbol);
    };
    switch (unit) {
        case Unit::feet: return in(decimal_factor(si::foot, si::metre), "m");
        case Unit::mph:
        case Unit::mph_abbreviated: return in(decimal_factor(si::mile_per_hour, si::kilometre_per_hour), "km/h");
        // The seconds cancel, so the ratio of foot to metre serves for speed too.
        case Unit::feet_per_second: return in(decimal_factor(si::foot, si::metre), "m/s");
        case Unit::pounds: return in(decimal_factor(si::pound, si::kilogram), "kg");
        case Unit::foot_pounds: return in(decimal_factor(si::foot_pound, si::joule), "J");
        case Unit::none:
        case Unit::percent:
        case Unit::energy_factor: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace korvanex::formulas
