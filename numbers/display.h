#pragma once
// The display text of a Real: a sign position (blank or "-") and at most seven
// significant digits, in fixed form or with a two-digit exponent.

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/real.h"

namespace korvanex {

std::string real_to_text(Real x);

// The display text without the blank that stands for "+": "47.6314", "-8",
// as a number stands in a line of text.
std::string shown_number(Real x);

// A double rounded to `significant_digits` digits (ties to even on its exact
// value) and written without an exponent or trailing zeros: "57.08204",
// "0.1524", "19868480".
std::string plain_decimal(double value, int significant_digits);

// A decimal number as `digits` × 10^-`places`: 0.3048 is {3048, 4}.
struct DecimalFactor {
    std::uint64_t digits;
    int places;
};

// The exact product of a Real and a decimal factor, rounded once to
// `significant_digits` digits (ties to even) and written as plain_decimal
// writes: a Real is a binary fraction, so the product has a finite decimal
// expansion, and no double comes between it and its digits.
std::string plain_decimal_product(Real x, DecimalFactor factor, int significant_digits);

// A decimal D × 10^e laid out as a Real's digits are, without the sign
// blank: no zero before the point, the exponent form from 10^7 up or beyond
// seven places behind the point. D is written as given, zeros at its end
// included, since they may count: "49.6", ".10", "6.00E+19", "-3.1".
std::string decimal_text(bool negative, std::string_view digits, int exponent);

// plain_decimal's and plain_decimal_product's digits in that layout:
// ".04330128", "4.010073E+19", "(.3048 m)".
std::string shown_decimal(double value, int significant_digits);
std::string shown_decimal_product(Real x, DecimalFactor factor, int significant_digits);

// The fewest significant digits (at most 17) that read back as the same
// finite double, in printf's "%e" form: "3.089552e+00" for the double
// nearest 3.089552, "1e-01" for 0.1.
std::string shortest_scientific(double value);

}  // namespace korvanex
