#pragma once
// Real: the one number type of the program. Zero, or a signed binary number
// with a 24-bit significand and a magnitude from 2^-128 up to just below
// 2^127. Every operation forms the exact result and rounds it once to the
// nearest Real (ties to even); results below 2^-128 become zero, a rounded
// magnitude of 2^127 or more raises "Overflow".
//
// An operation gives a RealResult, which becomes a Real only together with
// the address that its failure reports. A unit of the program numbers its
// operations itself: with `constexpr ErrorUnit at{0x0008};` a formula reads
// `values.drag_factor = at(0x0003, speed_squared / skid_times_30);`.

#include <cmath>
#include <compare>
#include <cstdint>
#include <optional>

#include "numbers/errors.h"

namespace korvanex {

class RealResult;

class Real {
public:
    constexpr Real() = default;

    // The Real that holds exactly this double, if there is one.
    static constexpr std::optional<Real> exactly(double value);
    // The exact result `value` of an operation (or a result that is within half
    // an ulp of binary64 of it), to be rounded once to a Real.
    static constexpr RealResult rounded(double value);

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
    friend class RealResult;
    explicit constexpr Real(double exact) : value_(exact) {}

    double value_ = 0.0;  // always a Real value exactly; zero is +0.0
};

// What an operation gave: its result, already rounded to a Real, or the
// error it raises. `at` makes it a Real or raises the error there; with the
// rounding done in the operation, its common path is one test the compiler
// drops.
class [[nodiscard]] RealResult {
public:
    // The Real nearest `exact`, the exact result of an operation (or one
    // within half an ulp of binary64 of it), or "Overflow".
    static constexpr RealResult of(double exact);
    static constexpr RealResult failure(ErrorCode code) { return RealResult(Real(), code); }

    Real at(ErrorLocation location) const {
        if (failure_) [[unlikely]] fail(*failure_, location.packed());
        return value_;
    }
    // The Real, or none where the operation fails: for work that counts its
    // failures instead of stopping at the first.
    std::optional<Real> value() const {
        if (failure_) [[unlikely]] return std::nullopt;
        return value_;
    }
    // The error the operation raises, if it fails.
    std::optional<ErrorCode> error() const { return failure_; }

private:
    friend RealResult operator/(Real a, Real b);
    friend RealResult square_root(Real x);

    constexpr RealResult(Real value, std::optional<ErrorCode> failure) : value_(value), failure_(failure) {}
    // A normal float or zero, a Real as it stands.
    static RealResult of_float(float value) { return RealResult(Real(static_cast<double>(value)), std::nullopt); }
    // Rounding where float's own range ends: below 2^-126 and near 2^127.
    [[gnu::cold]] static RealResult rounded_at_range_ends(double exact);
    [[gnu::cold]] static RealResult quotient_off_the_common_path(Real a, Real b);
    // The address is one scalar, which the compiler then sets up on the rare
    // path alone.
    [[noreturn, gnu::cold]] static void fail(ErrorCode code, std::uint32_t address);
    // Whether the float nearest `exact` is the Real too: a normal float above
    // the smallest (which a result just below it may round to, where a Real
    // has more bits) and below 2^127. The test is on the binary64 bits, so
    // that it runs beside the rounding instead of waiting for it.
    static constexpr bool rounds_as_float(double exact);

    // Halfway between the largest Real and 2^127 already rounds (to even) up
    // to 2^127, so from there on a result overflows.
    static constexpr double overflow_threshold = 0x1.ffffffp126;
    // Halfway between the smallest normal float and the next, which rounds
    // (to even) down to the smallest.
    static constexpr double lowest_float_halfway = 0x1.000001p-126;

    Real value_;
    std::optional<ErrorCode> failure_;
};

// The numbering of one unit's failing operations (see the top of this file).
struct ErrorUnit {
    std::uint16_t number;

    constexpr ErrorLocation operator()(std::uint16_t place) const { return {number, place}; }
    Real operator()(std::uint16_t place, RealResult result) const { return result.at({number, place}); }
};

inline RealResult operator+(Real a, Real b) { return RealResult::of(a.to_double() + b.to_double()); }
inline RealResult operator-(Real a, Real b) { return RealResult::of(a.to_double() - b.to_double()); }
// Products of two 24-bit significands are exact in binary64.
inline RealResult operator*(Real a, Real b) { return RealResult::of(a.to_double() * b.to_double()); }
inline RealResult operator/(Real a, Real b);
inline RealResult square_root(Real x);
RealResult power(Real x, Real y);

constexpr bool is_zero(Real x) { return x == Real(); }
// Nearest integer, halves away from zero; "Overflow" outside -32768..32767.
int round_to_integer(Real x, ErrorLocation location);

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

constexpr RealResult Real::rounded(double value) { return RealResult::of(value); }

// The bits of a magnitude shifted past the sign order as the magnitudes do:
// one shift, one subtraction and one comparison.
constexpr bool RealResult::rounds_as_float(double exact) {
    constexpr auto doubled_bits = [](double value) { return __builtin_bit_cast(std::uint64_t, value) << 1; };
    constexpr std::uint64_t first = doubled_bits(lowest_float_halfway) + 2;  // the next binary64 above
    constexpr std::uint64_t end = doubled_bits(overflow_threshold);
    return doubled_bits(exact) - first < end - first;
}

// binary64 holds more than twice the 24 bits plus two, so rounding its
// correctly rounded result again to float gives the correctly rounded Real.
constexpr RealResult RealResult::of(double exact) {
    if (!rounds_as_float(exact)) [[unlikely]] return rounded_at_range_ends(exact);
    return RealResult(Real(static_cast<double>(static_cast<float>(exact))), std::nullopt);
}

// Four times a Real is a float exactly, or infinite for the top binade, so
// float's own division gives the rounded quotient wherever it stays a normal
// float. Everything else, zero operands and a zero divisor among it (which
// IEEE 754 makes an infinity or NaN), is off the common path.
inline RealResult operator/(Real a, Real b) {
    const float quotient = static_cast<float>(a.to_double() * 4) / static_cast<float>(b.to_double() * 4);
    if (!RealResult::rounds_as_float(quotient)) [[unlikely]] return RealResult::quotient_off_the_common_path(a, b);
    return RealResult::of_float(quotient);
}

inline RealResult square_root(Real x) {
    const double value = x.to_double();
    if (value < 0) [[unlikely]] return RealResult::failure(ErrorCode::illegal_function_call);
    // A normal float's root the hardware rounds correctly as a float. Below
    // that, binary64's root rounded again to 24 bits is correctly rounded.
    // Either way the root lies between 2^-64 and 2^64, a Real as it stands.
    const float root = value >= 0x1p-126 ? std::sqrt(static_cast<float>(value)) : static_cast<float>(std::sqrt(value));
    return RealResult::of_float(root);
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
