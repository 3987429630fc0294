#include "numbers/display.h"

#include <array>
#include <cstdint>

namespace korvanex {

namespace {

constexpr int lowest_exponent = -127;
constexpr int highest_exponent = 127;
constexpr int lowest_scale = -30;
constexpr int highest_scale = 46;

// The decimal scale k of a binary exponent E: |x| * 10^k lies between 10^7
// and 10^9. The argument of the floor never comes near a whole number, so
// binary64 arithmetic gives the exact table.
constexpr int scale_of(int exponent) {
    constexpr double log10_of_2 = 0.30102999566398119521;
    const double position = (exponent + 124.5) * log10_of_2;
    int whole = static_cast<int>(position);
    if (whole > position) --whole;  // floor, also below zero
    return 45 - whole;
}

constexpr auto scale_table = [] {
    std::array<std::int8_t, highest_exponent - lowest_exponent + 1> table{};
    for (int exponent = lowest_exponent; exponent <= highest_exponent; ++exponent) {
        table[exponent - lowest_exponent] = static_cast<std::int8_t>(scale_of(exponent));
    }
    return table;
}();

// 10^k = (truncated / 2^32) * 2^binary_exponent with 2^31 <= truncated < 2^32.
struct PowerOfTen {
    std::uint32_t truncated;
    int binary_exponent;
};

using Wide = unsigned __int128;

constexpr int bit_length(Wide n) {
    int bits = 0;
    for (; n != 0; n >>= 1) ++bits;
    return bits;
}

constexpr Wide power_of_five(int exponent) {
    Wide result = 1;
    for (int i = 0; i < exponent; ++i) result *= 5;
    return result;
}

// 10^k = 5^k * 2^k, and 5^46 and 5^30 fit in 128 bits, so the first 32 bits
// come out exactly: cut from 5^k for k >= 0, and from 2^n / 5^-k for k < 0
// with n chosen to leave 32 bits in the quotient.
constexpr PowerOfTen power_of_ten(int k) {
    if (k >= 0) {
        const Wide five = power_of_five(k);
        const int bits = bit_length(five);
        const Wide top = bits > 32 ? five >> (bits - 32) : five << (32 - bits);
        return {static_cast<std::uint32_t>(top), bits + k};
    }
    const Wide five = power_of_five(-k);
    const int shift = 31 + bit_length(five);
    return {static_cast<std::uint32_t>((Wide(1) << shift) / five), 32 - shift + k};
}

constexpr auto power_table = [] {
    std::array<PowerOfTen, highest_scale - lowest_scale + 1> table{};
    for (int k = lowest_scale; k <= highest_scale; ++k) table[k - lowest_scale] = power_of_ten(k);
    return table;
}();

static_assert(scale_table.front() == highest_scale && scale_table.back() == lowest_scale);
static_assert(power_table[0 - lowest_scale].truncated == 0x80000000u);
static_assert(power_table[1 - lowest_scale].truncated == 0xa0000000u);

// The alignment shift s = (E + F) mod 8 relies on E + F staying in 26..29.
constexpr bool alignment_in_range() {
    for (int exponent = lowest_exponent; exponent <= highest_exponent; ++exponent) {
        const int sum = exponent + power_table[scale_of(exponent) - lowest_scale].binary_exponent;
        if (sum < 26 || sum > 29) return false;
    }
    return true;
}
static_assert(alignment_in_range());

// The eight- or nine-digit integer N near |x| * 10^k, as the byte-wise
// product with a sticky bit makes it, rounded once to nearest, ties to even.
std::uint32_t scaled_integer(std::uint32_t significand, int exponent, PowerOfTen power) {
    const std::uint32_t t = power.truncated;
    const std::uint64_t high_bytes = t >> 8;
    const std::uint64_t middle_bytes = (t >> 8) & 0xffff;
    const std::uint32_t lowest_byte = t & 0xff;
    const std::uint32_t significand_high = significand >> 16;
    const std::uint64_t significand_low = significand & 0xffff;

    std::uint64_t q = (high_bytes * significand) >> 16;
    if (((middle_bytes * significand_low) & 0xffff) != 0) q |= 1;
    q += (lowest_byte * significand_high) >> 8;

    const std::uint64_t aligned = q << ((exponent + power.binary_exponent) % 8);
    std::uint32_t n = static_cast<std::uint32_t>(aligned >> 8);
    const std::uint32_t rest = aligned & 0xff;
    if (rest > 128 || (rest == 128 && (n & 1) != 0)) ++n;
    return n;
}

constexpr auto decimal_powers = [] {
    std::array<std::uint32_t, 10> table{};
    std::uint32_t power = 1;
    for (auto& entry : table) {
        entry = power;
        power *= 10;
    }
    return table;
}();

int digit_count(std::uint32_t n) {
    int count = 1;
    while (count < 10 && n >= decimal_powers[count]) ++count;
    return count;
}

// Up to seven significant digits D with no zero at the end: |x| = D * 10^e.
struct Digits {
    std::uint32_t value;
    int exponent;
};

Digits seven_digits(std::uint32_t n, int exponent) {
    const int dropped = digit_count(n) - 7;
    if (dropped > 0) {
        const std::uint32_t kept_with_next = n / decimal_powers[dropped - 1];
        n = kept_with_next / 10;
        exponent += dropped;
        if (kept_with_next % 10 >= 5) ++n;  // half up on the first dropped digit
        if (n == decimal_powers[7]) {
            n = decimal_powers[6];
            ++exponent;
        }
    }
    while (n % 10 == 0) {
        n /= 10;
        ++exponent;
    }
    return {n, exponent};
}

class TextWriter {
public:
    void put(char c) { chars_[length_++] = c; }
    void put_zeros(int count) {
        for (; count > 0; --count) put('0');
    }
    void put_digits(const char* digits, int count) {
        for (int i = 0; i < count; ++i) put(digits[i]);
    }
    std::string text() const { return std::string(chars_.data(), length_); }

private:
    std::array<char, 16> chars_{};
    std::size_t length_ = 0;
};

void lay_out(TextWriter& out, Digits d) {
    char digits[7];
    const int count = digit_count(d.value);
    for (int i = count - 1; i >= 0; --i, d.value /= 10) digits[i] = static_cast<char>('0' + d.value % 10);

    const int before_point = d.exponent + count;
    if (d.exponent >= -7 && before_point <= 7) {
        if (before_point >= 1) {
            if (before_point >= count) {
                out.put_digits(digits, count);
                out.put_zeros(before_point - count);
            } else {
                out.put_digits(digits, before_point);
                out.put('.');
                out.put_digits(digits + before_point, count - before_point);
            }
        } else {
            out.put('.');
            out.put_zeros(-before_point);
            out.put_digits(digits, count);
        }
        return;
    }
    out.put(digits[0]);
    if (count > 1) {
        out.put('.');
        out.put_digits(digits + 1, count - 1);
    }
    const int power = d.exponent + count - 1;
    const int magnitude = power < 0 ? -power : power;
    out.put('E');
    out.put(power < 0 ? '-' : '+');
    out.put(static_cast<char>('0' + magnitude / 10));
    out.put(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

std::string real_to_text(Real x) {
    if (is_zero(x)) return " 0";
    const Real::Parts parts = x.parts();
    TextWriter out;
    out.put(parts.negative ? '-' : ' ');
    const int k = scale_table[parts.exponent - lowest_exponent];
    const std::uint32_t n = scaled_integer(parts.significand, parts.exponent, power_table[k - lowest_scale]);
    lay_out(out, seven_digits(n, -k));
    return out.text();
}

}  // namespace korvanex
