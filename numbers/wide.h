#pragma once
// 128-bit whole numbers for the exact arithmetic that the constants, the
// conversion and the display tables are worked out with at compile time.

#include <bit>
#include <cstdint>

#include "numbers/checked.h"

namespace korvanex {

__extension__ typedef unsigned __int128 Wide;  // a GNU type, on purpose

constexpr int bit_length(Wide n) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high != 0) return 64 + checked_cast<int>(std::bit_width(high));
    return checked_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

// 5^55 is the largest power of five below 2^128; 10^n is 5^n * 2^n.
constexpr int max_power_of_five = 55;

constexpr Wide power_of_five(int exponent) {
    Wide result = 1;
    for (int i = 0; i < exponent; ++i) result *= 5;
    return result;
}

}  // namespace korvanex
