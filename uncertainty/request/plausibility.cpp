#include "uncertainty/request/plausibility.h"

#include <array>
#include <optional>

#include "console/joined.h"
#include "numbers/display.h"
#include "uncertainty/request/input_value.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Unit;
using namespace korvanex::literals;

// What a value of a unit may plausibly be, and what to say where it is not.
struct PlausibleRange {
    Unit unit;
    std::string_view what;  // "a drag factor"
    Real least;
    Real most;
    // What follows the value outside: empty for "is outside LEAST to MOST".
    std::string_view beyond;
    std::string_view hint;  // after it
    // A hundredth of the value, where that would be inside, is offered.
    bool hundredth_offered;
};

constexpr std::string_view more_than_an_accident = " is more than a road accident holds";

// The bounds are each the Real of its decimal, in the input's own unit: a
// speed in ft/s is held to 250 mph as well.
const std::array<PlausibleRange, 6> plausible_ranges = {{
    {Unit::none, "a drag factor", 0.1_r, 1.2_r, "", "", true},
    {Unit::percent, "a grade", -0.3_r, 0.3_r, "", ": the grade is a decimal fraction: .05 for 5 %", false},
    {Unit::feet, "a length", -1000_r, 1000_r, more_than_an_accident, " (over 1000 ft either way)", false},
    {Unit::mph, "a speed", -250_r, 250_r, more_than_an_accident, " (over 250 mph)", false},
    {Unit::mph_abbreviated, "a speed", -250_r, 250_r, more_than_an_accident, " (over 250 mph)", false},
    {Unit::feet_per_second, "a speed", -366.6667_r, 366.6667_r, more_than_an_accident,
     " (over 250 mph: 366.6667 ft/s)", false},
}};

constexpr std::string_view percent_sign_warning = "the % sign is ignored, as on the screens: .05 is 5 %";

const PlausibleRange* range_of(Unit unit) {
    for (const PlausibleRange& range : plausible_ranges)
        if (range.unit == unit) return &range;
    return nullptr;
}

bool inside(const PlausibleRange& range, Real low, Real high) { return low >= range.least && high <= range.most; }

// "of 65", "from 60 to 70 ft": the box the value may take.
std::string box_text(const InputValue& value, Unit unit) {
    if (!value.is_uncertain()) return joined({"of ", formulas::with_unit(shown_number(value.nominal), unit)});
    return joined({"from ", shown_number(value.low), " to ", formulas::with_unit(shown_number(value.high), unit)});
}

std::optional<Real> hundredth(Real value) { return (value / 100_r).value(); }

// The value with each of its numbers a hundredth, as it would be typed:
// ".65", "normal(.65,.02)".
std::optional<std::string> hundredth_text(const InputValue& value) {
    std::vector<Real> numbers;
    switch (value.spread) {
        case Spread::fixed: numbers = {value.nominal}; break;
        case Spread::range:
        case Spread::uniform: numbers = {value.low, value.high}; break;
        case Spread::normal: numbers = {value.mean, value.sd}; break;
        case Spread::triangular: numbers = {value.low, value.mode, value.high}; break;
    }
    std::vector<std::string> texts;
    for (const Real number : numbers) {
        const auto divided = hundredth(number);
        if (!divided) return std::nullopt;
        texts.push_back(shown_number(*divided));
    }
    // ".6 .. .7" reads better than ".6...7", and is read the same.
    if (value.spread == Spread::range) return joined({texts[0], " .. ", texts[1]});
    return uncertainty::value_text(value.spread, texts);
}

std::optional<std::string> range_warning(const PlausibleRange& range, Unit unit, const InputValue& value) {
    if (inside(range, value.low, value.high)) return std::nullopt;
    std::string text = joined({range.what, " ", box_text(value, unit)});
    if (range.beyond.empty())
        text.append(joined({" is outside ", shown_number(range.least), " to ", shown_number(range.most)}));
    text.append(range.beyond).append(range.hint);
    if (range.hundredth_offered) {
        const auto low = hundredth(value.low);
        const auto high = hundredth(value.high);
        const auto offered = hundredth_text(value);
        if (low && high && offered && inside(range, *low, *high)) text.append(joined({"; did you mean ", *offered, "?"}));
    }
    return text;
}

}  // namespace

std::vector<std::string> plausibility_warnings(std::optional<Unit> unit, const InputValue& value, std::string_view typed) {
    std::vector<std::string> warnings;
    // The number reader takes "5%" as 5, as a screen does; nothing else in
    // a value that was read holds a % sign.
    if (typed.find('%') != std::string_view::npos) warnings.emplace_back(percent_sign_warning);
    if (const PlausibleRange* range = unit ? range_of(*unit) : nullptr)
        if (auto warning = range_warning(*range, *unit, value)) warnings.push_back(std::move(*warning));
    return warnings;
}

}  // namespace korvanex::uncertainty
