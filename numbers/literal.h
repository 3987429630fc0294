#pragma once
// The `_r` literal: a decimal constant as the Real nearest to it, found with
// exact integer arithmetic during compilation. The same routines round the
// powers of ten and the long numbers of `to_real`, and let the numbers tool
// find the Real nearest to a decimal. Included by real.h.

#include <cstdint>
#include <optional>
#include <string_view>

#include "numbers/wide.h"

namespace korvanex::literals {

namespace detail {

// significand * 2^exponent. When `inexact` is set, the value it stands for
// lies above that by less than one unit of the significand's last bit.
struct Binary {
    Wide significand = 0;
    int exponent = 0;
    bool inexact = false;
};

// The value rounded to `bits` significant bits, to nearest, ties to even.
// An inexact value must carry more than `bits` bits.
constexpr Binary round_to_bits(Binary x, int bits) {
    const int excess = bit_length(x.significand) - bits;
    if (excess <= 0) return x;
    const Wide half = Wide(1) << (excess - 1);
    const Wide rest = x.significand & ((Wide(1) << excess) - 1);
    Binary rounded{x.significand >> excess, x.exponent + excess, false};
    if (rest > half || (rest == half && (x.inexact || (rounded.significand & 1) != 0))) {
        ++rounded.significand;
        if (bit_length(rounded.significand) > bits) {
            rounded.significand >>= 1;
            ++rounded.exponent;
        }
    }
    return rounded;
}

// The lowest and highest powers of two in the value: below 2^-128 it is no
// Real, from 2^127 on it is too large for one.
constexpr bool is_below_smallest(Binary x) { return bit_length(x.significand) + x.exponent <= -128; }
constexpr bool reaches_largest(Binary x) { return bit_length(x.significand) + x.exponent > 127; }

// mantissa * 10^scale, for scale from -55 to 55, with at least `bits` + 2
// significant bits whenever it is inexact. A value of 2^128 or more (only a
// positive scale can give one) comes back as exactly 2^128, beyond every Real.
constexpr Binary decimal_to_binary(Wide mantissa, int scale, int bits) {
    if (mantissa == 0) return {};
    if (scale >= 0) {
        const Wide factor = power_of_five(scale);
        if (mantissa > ~Wide(0) / factor) return {1, 128, false};
        return {mantissa * factor, scale, false};
    }
    // mantissa / 5^n * 2^-n by long division, one quotient bit at a time.
    const Wide divisor = power_of_five(-scale);
    Binary quotient{mantissa / divisor, scale, false};
    Wide remainder = mantissa % divisor;
    if (quotient.significand == 0) {
        // Leading quotient bits that are certainly zero need no steps.
        const int zeros = bit_length(divisor) - bit_length(remainder) - 1;
        if (zeros > 0) {
            remainder <<= zeros;
            quotient.exponent -= zeros;
        }
    }
    while (bit_length(quotient.significand) < bits + 2) {
        const bool carry = (remainder >> 127) != 0;  // 2 * remainder needs 129 bits
        remainder <<= 1;
        quotient.significand <<= 1;
        --quotient.exponent;
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            quotient.significand |= 1;
        }
    }
    quotient.inexact = remainder != 0;
    return quotient;
}

// Exact for a significand of up to 53 bits.
constexpr double to_double(Binary x) {
    double value = static_cast<double>(static_cast<std::uint64_t>(x.significand));
    for (int e = x.exponent; e > 0; --e) value *= 2;
    for (int e = x.exponent; e < 0; ++e) value *= 0.5;
    return value;
}

// mantissa * 10^scale rounded once to 24 bits as a Real is: zero when the
// exact value lies below 2^-128. Values from 2^127 on are returned as they
// round (the powers of ten need them); the caller decides whether they fit.
constexpr double nearest_24_bits(Wide mantissa, int scale) {
    const Binary exact = decimal_to_binary(mantissa, scale, 24);
    if (exact.significand == 0 || is_below_smallest(exact)) return 0.0;
    return to_double(round_to_bits(exact, 24));
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal as `mantissa * 10^scale`, or nothing if it is no plain decimal
// (digits with one optional point, an optional exponent, `'` separators)
// or has more digits than 128 bits hold.
struct Decimal {
    Wide mantissa = 0;
    long scale = 0;
};

constexpr std::optional<Decimal> parse_decimal(std::string_view text) {
    Decimal decimal;
    bool point = false;
    bool digits = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '\'') continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!is_digit(c) || decimal.mantissa > (~Wide(0) - 9) / 10) return std::nullopt;
        decimal.mantissa = decimal.mantissa * 10 + static_cast<unsigned>(c - '0');
        digits = true;
        if (point) --decimal.scale;
    }
    if (!digits) return std::nullopt;
    if (i == text.size()) return decimal;
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return std::nullopt;
    long exponent = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i])) return std::nullopt;
        if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    decimal.scale += negative ? -exponent : exponent;
    return decimal;
}

constexpr int decimal_digits(Wide n) {
    int digits = 0;
    for (; n != 0; n /= 10) ++digits;
    return digits;
}

// The Real nearest to a decimal by the rules of nearest_24_bits; nothing for
// a text that is no decimal, or whose scale is below 10^-55 while its digits
// do not prove that it underflows.
constexpr std::optional<double> nearest(std::string_view text) {
    std::optional<Decimal> decimal = parse_decimal(text);
    if (!decimal) return std::nullopt;
    if (decimal->mantissa == 0) return 0.0;
    while (decimal->scale < -max_power_of_five && decimal->mantissa % 10 == 0) {
        decimal->mantissa /= 10;
        ++decimal->scale;
    }
    // 10^56 is beyond 2^128, and 10^-39 below 2^-128.
    if (decimal->scale > max_power_of_five) return 0x1p128;
    if (decimal_digits(decimal->mantissa) + decimal->scale <= -39) return 0.0;
    if (decimal->scale < -max_power_of_five) return std::nullopt;
    return nearest_24_bits(decimal->mantissa, static_cast<int>(decimal->scale));
}

}  // namespace detail

consteval Real operator""_r(const char* decimal) {
    return Real::exactly(detail::nearest(decimal).value()).value();
}

}  // namespace korvanex::literals
