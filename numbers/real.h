#pragma once
// Real: the one number type of the program. Zero, or a signed binary number
// with a 24-bit significand and a magnitude from 2^-128 up to just below
// 2^127. Every operation forms the exact result and rounds it once to the
// nearest Real (ties to even); results below 2^-128 become zero, a rounded
// magnitude of 2^127 or more raises "Overflow".
//
// Formulas are written as formulas: `power(speed, 2_r) / (distance * 30_r)`.
// The right operand of an operator records the caller's source line, so a
// failing operation reports the line it stands on.

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <optional>

#include "numbers/errors.h"

namespace korvanex {

class Real;

// The right-hand operand of an arithmetic operator, with the place of the call.
struct Operand;

class Real {
public:
    constexpr Real() = default;

    // The Real that holds exactly this double, if there is one.
    static constexpr std::optional<Real> exactly(double value);
    // The exact result `value` of an operation (or a result that is within half
    // an ulp of binary64 of it), rounded once to a Real.
    static inline Real rounded(double value, CallSite site = {});

    constexpr double to_double() const { return value_; }

    // |x| = (significand / 2^24) * 2^exponent with 2^23 <= significand < 2^24
    // and -127 <= exponent <= 127. Not defined for zero.
    struct Parts {
        bool negative;
        std::uint32_t significand;
        int exponent;
    };
    constexpr Parts parts() const;

    constexpr Real operator-() const { return Real(value_ == 0 ? 0.0 : -value_); }

    friend inline Real operator+(Real a, Operand b);
    friend inline Real operator-(Real a, Operand b);
    friend inline Real operator*(Real a, Operand b);
    friend inline Real operator/(Real a, Operand b);
    friend inline Real square_root(Real x, CallSite site);

    friend constexpr bool operator==(Real a, Real b) { return a.value_ == b.value_; }
    friend constexpr std::strong_ordering operator<=>(Real a, Real b) {
        if (a.value_ < b.value_) return std::strong_ordering::less;
        if (a.value_ > b.value_) return std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }

    // Largest and smallest magnitudes.
    static const Real max;
    static const Real min;

private:
    explicit constexpr Real(double exact) : value_(exact) {}
    // Rounding where float's own range ends: below 2^-126 and near 2^127.
    // The rare paths take the call site as two scalars, which the compiler
    // then sets up on those paths alone instead of storing a CallSite on
    // every operation.
    [[gnu::cold]] static Real rounded_at_range_ends(double value, const char* file, unsigned line);
    [[noreturn, gnu::cold]] static void fail(ErrorCode code, const char* file, unsigned line);

    // Halfway between the largest Real and 2^127 already rounds (to even) up
    // to 2^127, so from there on a result overflows.
    static constexpr double overflow_threshold = 0x1.ffffffp126;

    double value_ = 0.0;  // always a Real value exactly; zero is +0.0
};

struct Operand {
    Real value;
    CallSite site;
    constexpr Operand(Real value, CallSite site = {}) : value(value), site(site) {}
};

Real power(Real x, Real y, CallSite site = {});
inline Real square_root(Real x, CallSite site = {});
constexpr std::strong_ordering compare(Real a, Real b) { return a <=> b; }
constexpr bool is_zero(Real x) { return x == Real(); }
// Nearest integer, halves away from zero; "Overflow" outside -32768..32767.
int round_to_integer(Real x, CallSite site = {});

// Decimal constants written as `3.87_r` or `30_r` stand for the nearest Real,
// worked out at compile time; a constant that is no Real does not compile.
namespace literals {
consteval Real operator""_r(const char* decimal);
}

// The arithmetic is inline so that formulas compile to a few instructions
// each; the rare ends of the range and the errors stay out of line.

// Read from the binary64 fields: its 52-bit fraction holds the 23 bits below
// the leading one in its top bits, and its biased exponent is E + 1022.
constexpr Real::Parts Real::parts() const {
    const auto bits = __builtin_bit_cast(std::uint64_t, value_);
    constexpr int fraction_bits = 52;
    constexpr int unused_fraction_bits = fraction_bits - 23;
    const auto fraction = bits & ((std::uint64_t(1) << fraction_bits) - 1);
    return Parts{
        .negative = (bits >> 63) != 0,
        .significand = static_cast<std::uint32_t>(fraction >> unused_fraction_bits) | (std::uint32_t(1) << 23),
        .exponent = static_cast<int>((bits >> fraction_bits) & 0x7ff) - 1022,
    };
}

inline Real Real::rounded(double value, CallSite site) {
    const double magnitude = std::fabs(value);
    if (magnitude < 0x1p-126 || magnitude >= overflow_threshold) [[unlikely]] {
        return rounded_at_range_ends(value, site.file, site.line);
    }
    // binary64 holds more than twice the 24 bits plus two, so rounding its
    // correctly rounded result again to float gives the correctly rounded Real.
    return Real(static_cast<float>(value));
}

inline Real operator+(Real a, Operand b) { return Real::rounded(a.value_ + b.value.value_, b.site); }
inline Real operator-(Real a, Operand b) { return Real::rounded(a.value_ - b.value.value_, b.site); }
// Products of two 24-bit significands are exact in binary64.
inline Real operator*(Real a, Operand b) { return Real::rounded(a.value_ * b.value.value_, b.site); }

inline Real operator/(Real a, Operand b) {
    if (is_zero(b.value)) [[unlikely]] Real::fail(ErrorCode::division_by_zero, b.site.file, b.site.line);
    return Real::rounded(a.value_ / b.value.value_, b.site);
}

inline Real square_root(Real x, CallSite site) {
    if (x.value_ < 0x1p-126) [[unlikely]] {
        if (x.value_ < 0) Real::fail(ErrorCode::illegal_function_call, site.file, site.line);
        // No float holds x here; binary64's root rounded again to 24 bits is
        // correctly rounded, and roots of Reals lie between 2^-64 and 2^64.
        return Real(static_cast<float>(std::sqrt(x.value_)));
    }
    // x is a normal float, whose root the hardware rounds correctly.
    return Real(std::sqrt(static_cast<float>(x.value_)));
}

constexpr std::optional<Real> Real::exactly(double value) {
    if (value == 0) return Real();
    const double magnitude = value < 0 ? -value : value;
    if (!(magnitude >= 0x1p-128 && magnitude < 0x1p127)) return std::nullopt;
    // Exactly 24 significant bits or fewer: scale into [2^23, 2^24) and test
    // for a whole number.
    double scaled = magnitude;
    while (scaled >= 0x1p24) scaled *= 0.5;
    while (scaled < 0x1p23) scaled *= 2;
    if (scaled != static_cast<double>(static_cast<std::uint32_t>(scaled))) return std::nullopt;
    return Real(value);
}

}  // namespace korvanex

#include "numbers/literal.h"
