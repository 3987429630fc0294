#pragma once
// The display text of a Real: a sign position (blank or "-") and at most seven
// significant digits, in fixed form or with a two-digit exponent.

#include <string>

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

}  // namespace korvanex
