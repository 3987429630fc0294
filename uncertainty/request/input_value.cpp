/*
 * Reads the text typed for an input into numbers in the unit the calculation uses. value_parts
 * finds the kind of value and cuts out the text of each number, read_number_in takes off a unit,
 * reads the number and converts it, and value_of checks the numbers against each other and works
 * out the bounds. A problem travels back as a line of text in place of the value, and the first
 * one ends the reading. Units are passed around as pointers into one table and compared by
 * address, with null for a number without a unit.
 */
#include "uncertainty/request/input_value.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "console/joined.h"
#include "console/safe_text.h"
#include "numbers/answer.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Measure;
using formulas::Unit;

// Names are in small letters only, since number_and_unit strips nothing else from the end of a
// number. A speed in fps or mps uses the size of a foot or a metre, as the second is the same in
// both systems. The order here is also the order in which unit_choices offers units. measure_name
// lists the same names in its texts, so a new unit belongs in both.
constexpr std::array<UnitName, 8> unit_names = {{
    {"ft", "ft", Measure::length, formulas::si::foot},
    {"m", "m", Measure::length, formulas::si::metre},
    {"mph", "mph", Measure::speed, formulas::si::mile_per_hour},
    {"kmh", "km/h", Measure::speed, formulas::si::kilometre_per_hour},
    {"fps", "ft/s", Measure::speed, formulas::si::foot},
    {"mps", "m/s", Measure::speed, formulas::si::metre},
    {"lb", "lb", Measure::weight, formulas::si::pound},
    {"kg", "kg", Measure::weight, formulas::si::kilogram},
}};

// The match is exact, capitals included, and an empty name finds nothing. The pointer refers to
// the table itself, so it stays valid and can be compared with others.
const UnitName* named(std::string_view name) {
    for (const UnitName& unit : unit_names)
        if (unit.name == name) return &unit;
    return nullptr;
}

// The unit the calculation takes the input in.
const UnitName* own_unit(Unit unit) {
    // Whatever is not listed counts as a number without a unit, and a unit typed after it is then
    // refused.
    switch (unit) {
        case Unit::feet: return named("ft");
        case Unit::mph:
        case Unit::mph_abbreviated: return named("mph");
        case Unit::feet_per_second: return named("fps");
        case Unit::pounds: return named("lb");
        default: return nullptr;
    }
}

std::string_view measure_name(Measure measure) {
    switch (measure) {
        case Measure::length: return "a length (ft, m)";
        case Measure::speed: return "a speed (mph, kmh, fps, mps)";
        case Measure::weight: return "a weight (lb, kg)";
        default: return "a number without a unit";
    }
}

// Only spaces are cut, not tabs. For "  5 m " the first character kept is at 2 and the last at 4,
// so the length is 4 - 2 + 1 = 3. Text of blanks alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// read_number_in compares a problem with this text to decide whether a hint is worth looking for,
// so this refusal has to be built from the constant.
constexpr std::string_view not_a_number = "not a number";

// Tells two failures apart: no value means the text is no number, while a RuntimeError thrown on
// the way is reported as too large, with the error's own message.
std::variant<Real, std::string> as_read_at_a_screen(std::string_view text) {
    try {
        if (const auto value = convert_number_answer(text, {})) return *value;
        return std::string(not_a_number);
    } catch (const RuntimeError& error) {
        return joined({"too large: ", error_message(error.code())});
    }
}

// The same unit returns the value untouched, so no multiplication or rounding can alter what was
// typed. Otherwise the product is rounded to a Real: 30.48 m becomes 100 ft. An empty result of
// the rounding is reported as an overflow.
std::variant<Real, std::string> converted(Real value, const UnitName& from, const UnitName& to) {
    if (&from == &to) return value;
    if (const auto real = Real::rounded(value.to_double() * formulas::factor(from.in_si, to.in_si)).value()) return *real;
    return std::string("too large: Overflow");
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The sizes are compared first, because std::equal takes the length from `a` alone and would run
// past a shorter `b`. Only the letters A to Z are folded.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string quoted_word(std::string_view text) { return quoted_excerpt(text, '\''); }

// Without a unit of its own the input is described as a number without a unit; for a length, "5kg"
// gives 'kg' is no unit of a length (ft, m).
std::string no_unit_of(std::string_view word, const UnitName* own) {
    return joined({quoted_word(word), " is no unit of ", measure_name(own == nullptr ? Measure::number : own->measure)});
}

// Why a number that ends in letters is refused, where what stands before
// them reads as a number: a unit written in capitals or as it is shown
// ("100FT", "72km/h") gets the text meant, another word the units there are.
// A measurement not yet given to an input takes any unit (`any_unit`).
std::optional<std::string> unit_hint(std::string_view text, const UnitName* own, bool any_unit) {
    const std::string_view typed = trimmed(text);
    const auto reads = [](std::string_view number) {
        return !number.empty() && std::holds_alternative<Real>(as_read_at_a_screen(number));
    };
    for (const UnitName& known : unit_names)
        for (const std::string_view spelling : {known.name, known.shown}) {
            // At least one character has to remain for the number; this also keeps the subtraction
            // of sizes below from wrapping round.
            if (typed.size() <= spelling.size()) continue;
            const std::string_view word = typed.substr(typed.size() - spelling.size());
            const std::string_view number = trimmed(typed.substr(0, typed.size() - spelling.size()));
            // reads() is false for an empty number, so back() is reached only when there is a last
            // character. A letter there means the spelling is just the tail of a longer word,
            // which the search for trailing letters below takes as a whole.
            if (!same_ignoring_case(word, spelling) || !reads(number) || is_letter(number.back())) continue;
            if (!any_unit && (own == nullptr || own->measure != known.measure)) return no_unit_of(word, own);
            return joined({quoted_word(word), " is no unit; did you mean ", quoted_word(joined({number, known.name})), "?"});
        }
    std::size_t letters = typed.size();
    while (letters > 0 && is_letter(typed[letters - 1])) --letters;
    // Gives no hint when the text has no letters at its end, or when what stands before them is no
    // number: "abc" leaves nothing in front and keeps the plain refusal. "100 Feet" leaves "100",
    // so "Feet" is named as the wrong unit.
    if (letters == typed.size() || !reads(trimmed(typed.substr(0, letters)))) return std::nullopt;
    return no_unit_of(typed.substr(letters), own);
}

// Empty parts are kept, so "1,,2" gives three parts and the middle one is later refused as a
// missing number. Text without the separator comes back as one part. The parts are views into
// `text` and live no longer than it does.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The mean lies between two numbers that are already Reals, and the result is taken without a test
// on that ground.
Real middle(Real low, Real high) { return *Real::rounded((low.to_double() + high.to_double()) / 2).value(); }

// Ties the word typed before the bracket to its kind and its count of numbers. Reading and writing
// both use the table below, so the two directions agree.
struct Distribution {
    std::string_view name;
    Spread spread;
    std::size_t parameters;
};
constexpr std::array<Distribution, 3> distributions = {{
    {"normal", Spread::normal, 2},
    {"uniform", Spread::uniform, 2},
    {"triangular", Spread::triangular, 3},
}};

// Serves both a range and a uniform distribution, with the middle as the central value: 0.65 and
// 0.80 give 0.725. Equal bounds are allowed. The last three fields, mean, SD and mode, stay at
// their default here.
ReadValue bounded(Spread spread, Real low, Real high) {
    if (low > high) return std::string("LOW is greater than HIGH");
    return InputValue{spread, middle(low, high), low, high, Real(), Real(), Real()};
}

// Zero is refused along with negative numbers. The bounds are three SD on either side of the mean:
// 60 and 0.5 give 58.5 and 61.5. Either of them may overflow although both numbers typed are in
// range, so each is tested.
ReadValue normal(Real mean, Real sd) {
    if (!(sd > Real())) return std::string("SD must be greater than 0");
    const auto low = Real::rounded(mean.to_double() - 3 * sd.to_double()).value();
    const auto high = Real::rounded(mean.to_double() + 3 * sd.to_double()).value();
    if (!low || !high) return std::string("MEAN ± 3 SD is too large: Overflow");
    return InputValue{Spread::normal, mean, *low, *high, mean, sd, Real()};
}

// The mode may lie on either bound, and it is the mode, not the middle, that becomes the central
// value.
ReadValue triangular(Real low, Real mode, Real high) {
    if (low > high) return std::string("LOW is greater than HIGH");
    if (mode < low || mode > high) return std::string("MODE is outside LOW..HIGH");
    return InputValue{Spread::triangular, mode, low, high, Real(), Real(), mode};
}

// A number in the unit `own` (none for a number without one, or for one
// that may take `any_unit`).
std::variant<Real, std::string> read_number_in(std::string_view text, const UnitName* own, bool any_unit = false);

// The numbers of a range or distribution, each read as one number.
std::variant<std::vector<Real>, std::string> numbers(const std::vector<std::string_view>& texts, const UnitName* unit,
                                                    bool any_unit = false) {
    // The results keep the order and count of the texts, which value_of relies on when it picks
    // numbers by position.
    std::vector<Real> values;
    for (const std::string_view text : texts) {
        auto number = read_number_in(text, unit, any_unit);
        if (auto* problem = std::get_if<std::string>(&number)) return std::move(*problem);
        values.push_back(std::get<Real>(number));
    }
    return values;
}

// Indexes without checking the size: value_parts has already made sure of two or three numbers for
// a distribution, two for a range and one for a fixed value. A fixed value is its own lower and
// upper bound.
ReadValue value_of(Spread spread, const std::vector<Real>& p) {
    switch (spread) {
        case Spread::fixed: return InputValue{Spread::fixed, p[0], p[0], p[0], Real(), Real(), Real()};
        case Spread::range:
        case Spread::uniform: return bounded(spread, p[0], p[1]);
        case Spread::normal: return normal(p[0], p[1]);
        case Spread::triangular: return triangular(p[0], p[1], p[2]);
    }
    return std::string("no such kind of value");
}

// Null for a fixed value and a range, which are written without a name; callers use that to tell
// them apart from distributions.
const Distribution* distribution_of(Spread spread) {
    for (const Distribution& kind : distributions)
        if (kind.spread == spread) return &kind;
    return nullptr;
}

}  // namespace

NumberText number_and_unit(std::string_view text) {
    const std::string_view number = trimmed(text);
    std::size_t letters = number.size();
    while (letters > 0 && number[letters - 1] >= 'a' && number[letters - 1] <= 'z') --letters;
    // Letters that are no known unit stay with the number, so it fails to read later and unit_hint
    // can explain why. In "72km/h" only "h" is stripped, which is no unit, and the whole text
    // comes back as the number. A unit alone, such as "ft", gives an empty number.
    if (named(number.substr(letters)) == nullptr) return {number, {}};
    return {trimmed(number.substr(0, letters)), number.substr(letters)};
}

namespace {

std::variant<Real, std::string> read_number_in(std::string_view text, const UnitName* own, bool any_unit) {
    if (trimmed(text).empty()) return std::string("a number is missing");
    const NumberText parts = number_and_unit(text);
    const UnitName* given = parts.unit.empty() ? nullptr : named(parts.unit);
    // A unit of another measure is refused before its number is read. Past this point a given unit
    // implies that `own` is not null, which the conversion at the end depends on.
    if (given != nullptr && (own == nullptr || given->measure != own->measure)) {
        return no_unit_of(given->name, own);
    }
    // Catches a unit standing alone, which the test for blank text above lets through.
    if (parts.number.empty()) return std::string("a number is missing");
    auto value = as_read_at_a_screen(parts.number);
    // Only text that is no number gets a hint; one that is too large keeps its own message. The
    // hint looks at the whole text, as the unit may not have been split off.
    if (const auto* problem = std::get_if<std::string>(&value); problem != nullptr && *problem == not_a_number)
        if (auto hint = unit_hint(text, own, any_unit)) return std::move(*hint);
    // A number without a unit is taken to be in the input's own unit already and is not converted.
    if (given == nullptr || std::holds_alternative<std::string>(value)) return value;
    return converted(std::get<Real>(value), *given, *own);
}

}  // namespace

std::variant<Real, std::string> read_number(std::string_view text, Unit unit) { return read_number_in(text, own_unit(unit)); }

std::variant<ValueParts, std::string> value_parts(std::string_view text) {
    const std::string_view value = trimmed(text);
    for (const Distribution& kind : distributions) {
        // The bracket has to follow the name at once. The size is compared first so that the
        // character after the name exists.
        if (value.starts_with(kind.name) && value.size() > kind.name.size() && value[kind.name.size()] == '(') {
            if (!value.ends_with(')')) return joined({kind.name, "( needs its closing bracket"});
            // Takes what lies between the brackets: "normal(30m,1m)" has 14 characters and the
            // name 6, so 6 characters are taken from position 7, "30m,1m". Empty brackets give one
            // empty part and fail the count below.
            auto parts = split(value.substr(kind.name.size() + 1, value.size() - kind.name.size() - 2), ',');
            if (parts.size() != kind.parameters)
                return joined({kind.name, " takes ", std::to_string(kind.parameters), " numbers"});
            return ValueParts{kind.spread, std::move(parts)};
        }
    }
    // A distribution's name in capitals or apart from its bracket, or a word
    // that names none.
    if (const std::size_t bracket = value.find('('); bracket != std::string_view::npos) {
        // The name is compared without blanks but quoted with them, so that in "normal (60,1)" the
        // blank shows beside the suggested "normal(60,1)". Text before the bracket that is not all
        // letters falls through to the forms below.
        const std::string_view name = trimmed(value.substr(0, bracket));
        if (!name.empty() && std::all_of(name.begin(), name.end(), is_letter)) {
            for (const Distribution& kind : distributions)
                if (same_ignoring_case(name, kind.name))
                    return joined({quoted_word(value.substr(0, bracket)), " is no distribution; did you mean ",
                                   quoted_word(joined({kind.name, value.substr(bracket)})), "?"});
            return joined({quoted_word(name), " is no distribution (normal, uniform or triangular)"});
        }
    }
    // The first pair of dots divides the range, so "2...5" is cut into "2" and ".5". Distributions
    // are dealt with before this, so dots inside their brackets are never taken for a range here.
    if (const std::size_t dots = value.find(".."); dots != std::string_view::npos)
        return ValueParts{Spread::range, {value.substr(0, dots), value.substr(dots + 2)}};
    return ValueParts{Spread::fixed, {value}};
}

std::string value_text(Spread spread, const std::vector<std::string>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // "2." and "5" as "2...5" would be read as 2 and .5.
        if (i > 0) text += spread != Spread::range ? "," : text.ends_with('.') ? " .." : "..";
        text += numbers[i];
    }
    const Distribution* kind = distribution_of(spread);
    return kind == nullptr ? text : joined({kind->name, "(", text, ")"});
}

std::size_t number_count(Spread spread) {
    if (const Distribution* kind = distribution_of(spread)) return kind->parameters;
    return spread == Spread::range ? 2 : 1;
}

// The numbers are converted before they are compared, so LOW and HIGH may carry different units
// and are still checked in one.
ReadValue read_input_value(std::string_view text, Unit unit) {
    auto parts = value_parts(text);
    if (auto* problem = std::get_if<std::string>(&parts)) return std::move(*problem);
    const ValueParts& value = std::get<ValueParts>(parts);
    auto read = numbers(value.numbers, own_unit(unit));
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    return value_of(value.spread, std::get<std::vector<Real>>(read));
}

std::variant<WrittenValue, std::string> read_written_value(std::string_view text) {
    auto parts = value_parts(text);
    if (auto* problem = std::get_if<std::string>(&parts)) return std::move(*problem);
    const ValueParts& value = std::get<ValueParts>(parts);
    const UnitName* unit = nullptr;
    // The first unit found holds for the whole value: "1m..5ft" is read in metres, with 5 ft as
    // 1.524, and "3..5m" takes the 3 in metres as well.
    for (const std::string_view number : value.numbers)
        if (const std::string_view name = number_and_unit(number).unit; !name.empty() && unit == nullptr) unit = named(name);
    // With no unit anywhere the value belongs to no measure yet, so a hint may suggest a unit of
    // any kind.
    auto read = numbers(value.numbers, unit, unit == nullptr);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    ReadValue found = value_of(value.spread, std::get<std::vector<Real>>(read));
    if (auto* problem = std::get_if<std::string>(&found)) return std::move(*problem);
    return WrittenValue{std::get<InputValue>(found), unit};
}

std::variant<Real, std::string> read_written_number(std::string_view text) {
    // The number's own unit is also the unit asked for, so it comes back as typed, without
    // conversion.
    const UnitName* unit = named(number_and_unit(text).unit);
    return read_number_in(text, unit, unit == nullptr);
}

const UnitName* unit_named(std::string_view name) { return named(name); }

const UnitName* unit_of(Unit unit) { return own_unit(unit); }

double conversion_factor(const UnitName& from, const UnitName& to) {
    return &from == &to ? 1 : formulas::factor(from.in_si, to.in_si);
}

// The input's own unit comes first and the others of its measure follow in table order: an input
// in mph offers mph, kmh, fps, mps. The list is empty for an input without a unit.
std::vector<UnitChoice> unit_choices(Unit unit) {
    const UnitName* own = own_unit(unit);
    if (own == nullptr) return {};
    std::vector<UnitChoice> choices = {{own->name, own->shown}};
    for (const UnitName& other : unit_names)
        if (other.measure == own->measure && &other != own) choices.push_back({other.name, other.shown});
    return choices;
}

}  // namespace korvanex::uncertainty
