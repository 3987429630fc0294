/*
 * Looks up how a unit is spelled, in a table indexed by the enumerator, and its metric equivalent,
 * in a switch whose factors come from the exact SI ratios except for energy.
 */
#include "formulas/unit.h"

#include <array>

namespace korvanex::formulas {

namespace {

// 1 ft-lbf = 0.3048 m × 0.45359237 kg × 9.80665 m/s² exactly, whose
// integers are too long for binary64 to divide them exactly.
constexpr double joules_per_foot_pound = 1.3558179483314004;

// One row for each enumerator of Unit, in the same order: a row out of place would give units each
// other's spellings.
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

std::optional<MetricUnit> metric_equivalent(Unit unit) {
    switch (unit) {
        case Unit::feet: return MetricUnit{"m", factor(si::foot, si::metre)};
        case Unit::mph:
        case Unit::mph_abbreviated: return MetricUnit{"km/h", factor(si::mile_per_hour, si::kilometre_per_hour)};
        // The seconds cancel, so the ratio of the lengths, 0.3048, serves the speed too.
        case Unit::feet_per_second: return MetricUnit{"m/s", factor(si::foot, si::metre)};
        case Unit::pounds: return MetricUnit{"kg", factor(si::pound, si::kilogram)};
        case Unit::foot_pounds: return MetricUnit{"J", joules_per_foot_pound};
        case Unit::none:
        case Unit::percent:
        case Unit::energy_factor: return std::nullopt;
    }
    // Reached only by a value that is no enumerator.
    return std::nullopt;
}

}  // namespace korvanex::formulas
