#pragma once
// The display text of a Real: a sign position (blank or "-") and at most seven
// significant digits, in fixed form or with a two-digit exponent.

#include <string>

#include "numbers/real.h"

namespace korvanex {

std::string real_to_text(Real x);

}  // namespace korvanex
