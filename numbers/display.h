#pragma once
// The display text of a Real: a sign position (blank or "-") and at most seven
// significant digits, in fixed form or with a two-digit exponent.

#include <cstddef>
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

// A double rounded to `decimals` digits after the point (ties to even on its
// exact value) and written with all of them: "12.50", "-0.03", "7".
std::string fixed_decimal(double value, int decimals);

// Upper-case hexadecimal digits, at least `width` of them: "0008", "1F600".
std::string hexadecimal_digits(std::uint32_t value, std::size_t width);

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

// A finite double's decimal digits, the first not 0, with the point after
// `before_point` of them (zero or less: zeros come first after the point).
struct ExactDecimal {
    bool negative = false;
    std::string digits;
    int before_point = 0;
};
// Every digit of its binary value: finitely many.
ExactDecimal exact_decimal(double value);
// The fewest (at most 17) that read back as the same double: 0.1 is "1",
// not the binary value's 55 digits.
ExactDecimal shortest_decimal(double value);

}  // namespace korvanex
