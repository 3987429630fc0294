#pragma once
// Significant digits of an uncertainty, as a report states a result (GUM
// 7.2.6) and as Monte Carlo judges its own figures (JCGM 101 7.9.2): the
// expanded uncertainty U with two significant digits, rounded up so that it
// is never understated; the value rounded to the decimal place of U's last
// digit, half away from zero; a coverage interval's ends rounded outward to
// that place; and the numerical tolerance of a standard uncertainty held to
// N significant digits.
//
// A double's digits are those of its shortest text that reads back as the
// same double (an uncertainty worked out as 0.1 is not raised to 0.11 by the
// binary value's tail); a Real's are its exact value's.

#include <optional>
#include <string>

#include "numbers/real.h"

namespace korvanex::uncertainty {

struct StatedResult {
    std::string value;
    std::string expanded;  // U
    // The coverage interval's ends, where there is one.
    std::optional<std::string> low;
    std::optional<std::string> high;
};

struct Interval {
    Real low;
    Real high;
};

// Written as the worksheet writes numbers ("49.6", ".10", "6.00E+19"), with
// the zeros that U's place puts at their end. Where U is 0 there is no place
// to round to: the figures are written as they are.
StatedResult stated_result(Real value, double expanded, const std::optional<Interval>& interval);

// δ = ½·10^l, where u rounded to `digits` significant digits (half away from
// zero) is c·10^l, c an integer of `digits` digits; 0 for a u of 0.
double numerical_tolerance(double u, int digits);

}  // namespace korvanex::uncertainty
