#pragma once
// What the command line and the worksheet take for an input: a number as a
// screen reads it, optionally with a unit that is converted by the exact
// factor (30.48m, 72kmh), a range LOW..HIGH, or a distribution: normal(MEAN,SD),
// uniform(LOW,HIGH), triangular(LOW,MODE,HIGH), each number with the same
// units allowed.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formulas/unit.h"
#include "numbers/real.h"
#include "uncertainty/methods/distribution.h"

namespace korvanex::uncertainty {

// The value, or why it cannot be read (one line, without the value itself):
// "not a number", "too large: Overflow", "LOW is greater than HIGH", ...
using ReadValue = std::variant<InputValue, std::string>;
ReadValue read_input_value(std::string_view text, formulas::Unit unit);

// A number as a screen reads it, with a unit if one is given, in `unit`.
std::variant<Real, std::string> read_number(std::string_view text, formulas::Unit unit);

// A number's text and the name of the unit at its end ("30.48" and "m"),
// which is empty where it has none; blanks around either are left out.
struct NumberText {
    std::string_view number;
    std::string_view unit;
};
NumberText number_and_unit(std::string_view text);

// A value's text taken apart before any of its numbers is read: its kind
// and the text of each number ("normal(30m,1m)": normal, "30m" and "1m"),
// or why it has not the form of one.
struct ValueParts {
    Spread spread;
    std::vector<std::string_view> numbers;
};
std::variant<ValueParts, std::string> value_parts(std::string_view text);

// The text of a value of that kind with these numbers, as value_parts
// takes it apart, and how many numbers the kind takes.
std::string value_text(Spread spread, const std::vector<std::string>& numbers);
std::size_t number_count(Spread spread);

// A unit a number may carry: the name a number takes ("kmh"), the name
// people read ("km/h"), what it measures and its size in SI units.
struct UnitName {
    std::string_view name;
    std::string_view shown;
    formulas::Measure measure;
    formulas::SiRatio in_si;
};
// None where no unit has that name.
const UnitName* unit_named(std::string_view name);
// The unit an input of the calculations is taken in; none for a number
// without a unit (a drag factor, a grade).
const UnitName* unit_of(formulas::Unit unit);
// How many of `to` make one of `from`: 1 for the same unit.
double conversion_factor(const UnitName& from, const UnitName& to);

// A value in the unit it is written in, for a value no input has read yet
// (a measurement): the unit of its first number that carries one, the
// others converted to it and a number without one taken in it; none where
// no number carries a unit.
struct WrittenValue {
    InputValue value;
    const UnitName* unit;
};
std::variant<WrittenValue, std::string> read_written_value(std::string_view text);
// One number of such a value, in the unit it carries or without one.
std::variant<Real, std::string> read_written_number(std::string_view text);

// The units a number for an input may carry, the input's own first: the
// name a number takes ("kmh") and the name people read ("km/h").
struct UnitChoice {
    std::string_view name;
    std::string_view shown;
};
std::vector<UnitChoice> unit_choices(formulas::Unit unit);

}  // namespace korvanex::uncertainty
