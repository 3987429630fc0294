#include "formulas/unit.h"

#include <array>

namespace korvanex::formulas {

namespace {

// The international foot, mile and pound: 1 ft = 0.3048 m, 1 mph = 0.44704
// m/s, 1 lb = 0.45359237 kg, 1 ft-lbf = 0.3048 m × 4.4482216152605 N.
constexpr double metres_per_foot = 0.3048;
constexpr double metres_per_second_per_mph = 0.44704;
constexpr double kilograms_per_pound = 0.45359237;
constexpr double joules_per_foot_pound = 1.3558179483314004;
constexpr double kmh_per_mph = 1.609344;

constexpr std::array<UnitFacts, 9> unit_facts = {{
    {"", "", Measure::number, 1},
    {"%", "", Measure::number, 1},
    {"FEET", "ft", Measure::length, metres_per_foot},
    {"M.P.H.", "mph", Measure::speed, metres_per_second_per_mph},
    {"MPH", "mph", Measure::speed, metres_per_second_per_mph},
    {"F.P.S.", "ft/s", Measure::speed, metres_per_foot},
    {"LBS.", "lb", Measure::weight, kilograms_per_pound},
    {"FT.-LBS.", "ft-lb", Measure::energy, joules_per_foot_pound},
    {"FT.-LBS.", "", Measure::number, 1},
}};

}  // namespace

const UnitFacts& facts(Unit unit) { return unit_facts[static_cast<std::size_t>(unit)]; }

std::optional<MetricUnit> metric_equivalent(Unit unit) {
    switch (unit) {
        case Unit::feet: return MetricUnit{"m", metres_per_foot};
        case Unit::mph:
        case Unit::mph_abbreviated: return MetricUnit{"km/h", kmh_per_mph};
        case Unit::feet_per_second: return MetricUnit{"m/s", metres_per_foot};
        case Unit::pounds: return MetricUnit{"kg", kilograms_per_pound};
        case Unit::foot_pounds: return MetricUnit{"J", joules_per_foot_pound};
        case Unit::none:
        case Unit::percent:
        case Unit::energy_factor: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace korvanex::formulas
