#pragma once
// The `_r` literal: a decimal constant as the Real nearest to it, found with
// exact integer arithmetic during compilation. Included by real.h.

#include <cstdint>

namespace korvanex::literals {

namespace detail {

using Wide = unsigned __int128;

constexpr int bit_length(Wide n) {
    int bits = 0;
    while (n != 0) {
        n >>= 1;
        ++bits;
    }
    return bits;
}

constexpr Wide power_of_ten(int exponent) {
    Wide result = 1;
    for (int i = 0; i < exponent; ++i) {
        if (result > (~Wide(0)) / 20) throw "decimal constant out of range";
        result *= 10;
    }
    return result;
}

constexpr double scale_by_two(double value, int exponent) {
    for (; exponent > 0; --exponent) value *= 2;
    for (; exponent < 0; ++exponent) value *= 0.5;
    return value;
}

// q * 2^exponent, with `sticky` telling that the exact value lies a little
// above q, rounded to 24 significant bits, ties to even.
constexpr double round_to_24_bits(Wide q, bool sticky, int exponent) {
    const int excess = bit_length(q) - 24;
    if (excess > 0) {
        const Wide half = Wide(1) << (excess - 1);
        const Wide rest = q & ((Wide(1) << excess) - 1);
        q >>= excess;
        exponent += excess;
        if (rest > half || (rest == half && (sticky || (q & 1) != 0))) ++q;
    }
    return scale_by_two(static_cast<double>(static_cast<std::uint64_t>(q)), exponent);
}

constexpr double nearest(const char* text) {
    Wide mantissa = 0;
    int scale = 0;  // the value is mantissa * 10^scale
    bool after_point = false;
    const char* p = text;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '\'') continue;
        if (*p == '.') {
            after_point = true;
            continue;
        }
        if (*p < '0' || *p > '9') throw "not a decimal constant";
        if (mantissa > (~Wide(0)) / 20) throw "too many digits";
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (after_point) --scale;
    }
    if (*p != '\0') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int exponent = 0;
        for (; *p != '\0'; ++p) exponent = exponent * 10 + (*p - '0');
        scale += negative ? -exponent : exponent;
    }
    if (mantissa == 0) return 0.0;
    if (scale >= 0) return round_to_24_bits(mantissa * power_of_ten(scale), false, 0);
    const Wide divisor = power_of_ten(-scale);
    // Shift the dividend so that the quotient has well over 24 bits.
    const int shift = 26 + bit_length(divisor) - bit_length(mantissa);
    const int applied = shift > 0 ? shift : 0;
    if (bit_length(mantissa) + applied > 127) throw "decimal constant too long";
    const Wide dividend = mantissa << applied;
    return round_to_24_bits(dividend / divisor, dividend % divisor != 0, -applied);
}

}  // namespace detail

consteval Real operator""_r(const char* decimal) {
    return Real::exactly(detail::nearest(decimal)).value();
}

}  // namespace korvanex::literals
