/*
 * Converts a complete decimal text to the nearest double with exact integer arithmetic, rounding
 * only once. The text is first split into a sign, a digit string and a power of ten. The digits
 * then become a big integer, which is multiplied by the power of ten or divided by it. Either way
 * the outcome is reduced to at most 64 leading bits, a binary exponent and a flag for anything
 * non-zero below them, which is all the final rounding needs. Big integers are held as 32-bit
 * limbs, least significant first.
 */
#include "numbers/decimal_double.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "numbers/limbs.h"

namespace korvanex {

namespace {

using limbs::Limbs;

constexpr int significand_bits = 53;
constexpr int lowest_exponent = -1074;  // of the last bit of the least subnormal
constexpr std::size_t kept_digits = 800;

int bit_length(const Limbs& n) {
    for (std::size_t limb = n.size(); limb > 0; --limb)
        if (n[limb - 1] != 0) return static_cast<int>(limb - 1) * 32 + static_cast<int>(std::bit_width(n[limb - 1]));
    return 0;
}

bool bit_of(const Limbs& n, int bit) {
    const auto limb = static_cast<std::size_t>(bit / 32);
    return limb < n.size() && ((n[limb] >> (bit % 32)) & 1) != 0;
}

void shift_left(Limbs& n, int bits) {
    // Whole limbs go in at the low end; the remaining 1 to 31 bits are a multiplication by a power
    // of two. A count of 0 changes nothing.
    for (; bits >= 32; bits -= 32) n.insert(n.begin(), 0);
    if (bits > 0) limbs::multiply_add(n, std::uint32_t{1} << bits, 0);
}

int compare(const Limbs& a, const Limbs& b) {
    // Limbs beyond either end count as zero, so operands of different lengths, or with zero limbs
    // left on top by subtract, still compare by value.
    const std::size_t size = std::max(a.size(), b.size());
    for (std::size_t limb = size; limb > 0; --limb) {
        const std::uint32_t x = limb - 1 < a.size() ? a[limb - 1] : 0;
        const std::uint32_t y = limb - 1 < b.size() ? b[limb - 1] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// a -= b, with a >= b.
void subtract(Limbs& a, const Limbs& b) {
    std::int64_t borrow = 0;
    for (std::size_t limb = 0; limb < a.size(); ++limb) {
        std::int64_t difference = std::int64_t{a[limb]} - (limb < b.size() ? b[limb] : 0) - borrow;
        // With a >= b the last borrow is 0. For example {0, 1} - {1} gives {0xFFFFFFFF, 0}: the
        // length stays, even when the top limb becomes zero.
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0) difference += std::int64_t{1} << 32;
        a[limb] = static_cast<std::uint32_t>(difference);
    }
}

// (q + δ)·2^exponent with 0 <= δ < 1 and `sticky` telling δ > 0, rounded to
// a double, ties to even, subnormals and infinity included.
double rounded(std::uint64_t q, int exponent, bool sticky) {
    const int bits = static_cast<int>(std::bit_width(q));
    // Drops enough bits to leave 53, or more when the last kept bit would otherwise lie below
    // 2^-1074; that second bound gives subnormals their shorter significand.
    const int shift = std::max(bits - significand_bits, lowest_exponent - exponent);
    // Below a quarter of the least subnormal: zero.
    if (shift > 64) return 0;
    std::uint64_t kept = 0;
    if (shift > 0) {
        // A 64-bit shift of a 64-bit value is undefined, so a shift of 64 is handled apart: all of
        // q is dropped and nothing is kept.
        const std::uint64_t dropped = shift == 64 ? q : q & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        kept = shift == 64 ? 0 : q >> shift;
        // For q = 2^53 + 1 and exponent 0, shift is 1 and dropped equals half. Kept is 2^52, which
        // is even, so the result is 2^53, unless sticky puts the value above the tie and makes it
        // 2^53 + 2.
        if (dropped > half || (dropped == half && (sticky || (kept & 1) != 0))) ++kept;
    } else {
        // Sticky can be ignored here: magnitude sets it only with a q of 63 or 64 bits, which
        // always takes the other branch.
        kept = q << -shift;
    }
    // Kept is at most 2^53, so the conversion is exact and ldexp only scales; too large a result
    // becomes infinity.
    return std::ldexp(static_cast<double>(kept), exponent + shift);
}

// The number's parts: its digits without the point, and the power of ten
// they are scaled by.
struct Decimal {
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

std::optional<Decimal> read(std::string_view text) {
    Decimal decimal;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) decimal.negative = text[at++] == '-';
    const auto digit = [&](std::size_t place) { return place < text.size() && text[place] >= '0' && text[place] <= '9'; };
    std::size_t whole = 0;
    for (; digit(at); ++at, ++whole) decimal.digits.push_back(text[at]);
    std::size_t after_point = 0;
    if (at < text.size() && text[at] == '.') {
        for (++at; digit(at); ++at, ++after_point) decimal.digits.push_back(text[at]);
    }
    if (whole + after_point == 0) return std::nullopt;
    // "1.5e3" gives the digits 15 and the exponent -1 + 3 = 2.
    decimal.exponent = -static_cast<long long>(after_point);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
        if (!digit(at)) return std::nullopt;
        long long power = 0;
        // The cap keeps a long run of exponent digits from overflowing the count.
        for (; digit(at); ++at) power = std::min(power * 10 + (text[at] - '0'), 100'000'000LL);
        decimal.exponent += negative ? -power : power;
    }
    if (at != text.size()) return std::nullopt;
    const std::size_t first = decimal.digits.find_first_not_of('0');
    // Zero ends up with no digits at all, which magnitude and decimal_double test for.
    decimal.digits.erase(0, std::min(first, decimal.digits.size()));
    // No double needs more digits than these to be told from its neighbours
    // and their midpoints; what is dropped only says whether it was zero.
    if (decimal.digits.size() > kept_digits) {
        const bool more = decimal.digits.find_first_not_of('0', kept_digits) != std::string::npos;
        decimal.exponent += static_cast<long long>(decimal.digits.size() - kept_digits);
        decimal.digits.resize(kept_digits);
        if (more) {
            // The extra 1 stands for the whole non-zero tail, so a number just above a midpoint is
            // not taken for a tie. 1000 digits with exponent 0 become 801 digits with exponent
            // 199.
            decimal.digits.push_back('1');
            --decimal.exponent;
        }
    }
    return decimal;
}

double magnitude(const Decimal& decimal) {
    // The value lies below 10^(digits + exponent) and at or above a tenth of that, so the two
    // tests also bound the loops that multiply by ten.
    const auto digits = static_cast<long long>(decimal.digits.size());
    // Far beyond either end, the answer is known without the arithmetic.
    if (decimal.digits.empty() || digits + decimal.exponent < -400) return 0;
    if (digits + decimal.exponent > 400) return std::numeric_limits<double>::infinity();
    Limbs number;
    for (const char c : decimal.digits) limbs::multiply_add(number, 10, static_cast<std::uint32_t>(c - '0'));
    if (decimal.exponent >= 0) {
        Limbs whole = number;
        for (long long power = 0; power < decimal.exponent; ++power) limbs::multiply_add(whole, 10, 0);
        // The top 64 bits, and whether any below them is set.
        const int bits = bit_length(whole);
        const int low = std::max(bits - 64, 0);
        std::uint64_t top = 0;
        bool sticky = false;
        for (int bit = bits - 1; bit >= 0; --bit) {
            if (bit >= low) top = top << 1 | (bit_of(whole, bit) ? 1 : 0);
            else sticky = sticky || bit_of(whole, bit);
        }
        return rounded(top, low, sticky);
    }
    Limbs scale = {1};
    for (long long power = 0; power < -decimal.exponent; ++power) limbs::multiply_add(scale, 10, 0);
    // number / scale: a quotient of 63 or 64 bits, and whether a remainder is left.
    const int shift = 63 - (bit_length(number) - bit_length(scale));
    if (shift >= 0) shift_left(number, shift);
    else shift_left(scale, -shift);
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        Limbs part = scale;
        shift_left(part, bit);
        quotient <<= 1;
        if (compare(number, part) >= 0) {
            subtract(number, part);
            quotient |= 1;
        }
    }
    return rounded(quotient, -shift, !limbs::is_zero(number));
}

}  // namespace

std::optional<DecimalDouble> decimal_double(std::string_view text) {
    const std::optional<Decimal> decimal = read(text);
    if (!decimal) return std::nullopt;
    const double value = magnitude(*decimal);
    // A non-zero number that comes out subnormal or as zero counts as out of range, while a
    // written zero such as "0e-999" does not.
    const bool out_of_range = std::isinf(value) || (!decimal->digits.empty() && value < std::numeric_limits<double>::min());
    return DecimalDouble{decimal->negative ? -value : value, out_of_range};
}

}  // namespace korvanex
