#pragma once
// Reals written as C99 hexadecimal floating constants ("0x1.8p+3",
// "-0x1p-128", "0x0p+0"), which hold every Real exactly.

#include <optional>
#include <string>
#include <string_view>

#include "numbers/real.h"

namespace korvanex {

std::string real_to_hex(Real x);

// The Real the constant denotes, or nothing if it is no such constant or no
// Real exactly (more than 24 significant bits, or outside the range).
std::optional<Real> hex_to_real(std::string_view text);

}  // namespace korvanex
