#include "numbers/display.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "numbers/checked.h"
#include "numbers/decimal_double.h"
#include "numbers/limbs.h"
#include "numbers/wide.h"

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
        table[to_index(exponent - lowest_exponent)] = checked_cast<std::int8_t>(scale_of(exponent));
    }
    return table;
}();

// 10^k = (truncated / 2^32) * 2^binary_exponent with 2^31 <= truncated < 2^32.
struct PowerOfTen {
    std::uint32_t truncated;
    int binary_exponent;
};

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
    for (int k = lowest_scale; k <= highest_scale; ++k) table[to_index(k - lowest_scale)] = power_of_ten(k);
    return table;
}();

static_assert(scale_table.front() == highest_scale && scale_table.back() == lowest_scale);
static_assert(scale_of(-1) == 8 && scale_of(0) == 8 && scale_of(1) == 8 && scale_of(6) == 6 && scale_of(24) == 1);
static_assert(power_table[0 - lowest_scale].truncated == 0x80000000u);
static_assert(power_table[1 - lowest_scale].truncated == 0xa0000000u);

// The alignment shift s = (E + F) mod 8 relies on E + F staying in 26..29.
constexpr bool alignment_in_range() {
    for (int exponent = lowest_exponent; exponent <= highest_exponent; ++exponent) {
        const int sum = exponent + power_table[to_index(scale_of(exponent) - lowest_scale)].binary_exponent;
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

// N is about m * t / 2^(56 - E - F); over the smallest and the largest
// significand of every exponent it keeps eight or nine digits, so the seven
// kept ones form a number from 10^6 to 10^7 - 1.
constexpr bool scaled_integer_has_eight_or_nine_digits() {
    for (int exponent = lowest_exponent; exponent <= highest_exponent; ++exponent) {
        const PowerOfTen power = power_table[to_index(scale_of(exponent) - lowest_scale)];
        const int shift = 56 - exponent - power.binary_exponent;
        const std::uint64_t smallest = ((std::uint64_t(1) << 23) * power.truncated) >> shift;
        const std::uint64_t largest = ((std::uint64_t(1) << 24) * power.truncated) >> shift;
        if (smallest < 10'000'000 + 1 || largest + 1 >= 1'000'000'000) return false;
    }
    return true;
}
static_assert(scaled_integer_has_eight_or_nine_digits());

struct SevenDigits {
    std::uint32_t value;
    int exponent;  // of the last of the seven digits
};

SevenDigits round_to_seven_digits(std::uint32_t n, int exponent) {
    const bool nine_digits = n >= 100'000'000;
    const std::uint32_t kept_and_next = nine_digits ? n / 10 : n;
    exponent += nine_digits ? 2 : 1;
    std::uint32_t kept = kept_and_next / 10;
    if (kept_and_next % 10 >= 5) ++kept;  // half up, on the first dropped digit alone
    if (kept == 10'000'000) {
        kept = 1'000'000;
        ++exponent;
    }
    return {kept, exponent};
}

constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[to_index(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[to_index(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void put_pair(char* out, unsigned value) { std::memcpy(out, &digit_pairs[2 * value], 2); }

// The significant digits without the zeros at their end.
struct Digits {
    std::array<char, 16> chars;  // beyond `count`: zeros, so that fixed-size copies may overrun
    int count;
    int exponent;  // of the last digit
};

Digits significant_digits(SevenDigits seven) {
    Digits d{};
    d.chars.fill('0');
    const std::uint32_t high = seven.value / 10'000;
    const std::uint32_t low = seven.value % 10'000;
    d.chars[0] = static_cast<char>('0' + high / 100);
    put_pair(&d.chars[1], high % 100);
    put_pair(&d.chars[3], low / 100);
    put_pair(&d.chars[5], low % 100);
    d.count = 7;
    d.exponent = seven.exponent;
    while (d.chars[to_index(d.count - 1)] == '0') {
        --d.count;
        ++d.exponent;
    }
    return d;
}

// Writes with copies of a fixed eight bytes and advances by the true length;
// the buffer leaves room for the overrun.
class TextWriter {
public:
    void put(char c) { chars_[length_++] = c; }
    void put_zeros(int count) {
        std::memset(&chars_[length_], '0', 8);
        length_ += static_cast<std::size_t>(count);
    }
    void put_digits(const char* digits, int count) {
        std::memcpy(&chars_[length_], digits, 8);
        length_ += static_cast<std::size_t>(count);
    }
    void put_two_digits(unsigned value) {
        put_pair(&chars_[length_], value);
        length_ += 2;
    }
    std::string text() const {
        // A constant length of at most the string's own buffer copies without
        // a call; the longest text has 13 characters.
        std::string text(chars_.data(), 15);
        text.resize(length_);
        return text;
    }

private:
    std::array<char, 32> chars_{};
    std::size_t length_ = 0;
};

// The display's layout of a decimal D × 10^e: a Real's seven digits into the
// fixed buffer, and a decimal of any length into a string, alike.
template <class Writer>
void lay_out(Writer& out, const char* digits, int count, int exponent) {
    const int before_point = exponent + count;
    if (exponent >= -7 && before_point <= 7) {
        if (before_point >= count) {
            out.put_digits(digits, count);
            out.put_zeros(before_point - count);
        } else if (before_point >= 1) {
            out.put_digits(digits, before_point);
            out.put('.');
            out.put_digits(digits + before_point, count - before_point);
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
    const int power = exponent + count - 1;
    out.put('E');
    out.put(power < 0 ? '-' : '+');
    out.put_two_digits(static_cast<unsigned>(power < 0 ? -power : power));
}

void lay_out(TextWriter& out, const Digits& d) { lay_out(out, d.chars.data(), d.count, d.exponent); }

class StringWriter {
public:
    void put(char c) { text_.push_back(c); }
    void put_zeros(int count) { text_.append(to_index(count), '0'); }
    void put_digits(const char* digits, int count) { text_.append(digits, to_index(count)); }
    void put_two_digits(unsigned value) {
        if (value >= 100) text_.append(std::to_string(value / 100));
        text_.append(&digit_pairs[2 * (value % 100)], 2);
    }
    std::string text() && { return std::move(text_); }

private:
    std::string text_;
};

// Digits, without a sign or a point, and how many of them stand before the
// point (zero or less: "0." and zeros come first), laid out without an
// exponent or trailing zeros.
std::string plain_layout(bool negative, std::string digits, int before_point) {
    digits.erase(digits.find_last_not_of('0') + 1);
    const auto count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    if (before_point <= 0) {
        text.append("0.").append(to_index(-before_point), '0').append(digits);
    } else if (before_point >= count) {
        text.append(digits).append(to_index(before_point - count), '0');
    } else {
        text.append(digits, 0, to_index(before_point)).append(".").append(digits, to_index(before_point));
    }
    return text;
}

// A natural number of up to 448 bits: a significand of 24 bits times a
// factor's 64 times 5^151, for the smallest Real, stays below 2^439.
class Natural {
public:
    explicit Natural(Wide value) {
        for (std::uint32_t& limb : limbs_) {
            limb = static_cast<std::uint32_t>(value);
            value >>= 32;
        }
    }

    void multiply_by_power(std::uint32_t base, int exponent) {
        // Powers of 2 and 5 of up to 31 and 13 factors fit in one limb.
        const int step = base == 2 ? 31 : 13;
        for (; exponent > 0; exponent -= step) {
            std::uint32_t power = 1;
            for (int i = 0; i < std::min(exponent, step); ++i) power *= base;
            multiply(power);
        }
    }

    std::string decimal() const {
        Natural rest = *this;
        std::string digits;
        constexpr std::uint32_t nine_digits = 1'000'000'000;
        while (!rest.is_zero()) {
            std::uint32_t group = rest.divide(nine_digits);
            for (int i = 0; i < 9; ++i, group /= 10) digits.push_back(static_cast<char>('0' + group % 10));
        }
        digits.erase(digits.find_last_not_of('0') + 1);  // the leading zeros, read backwards
        return {digits.rbegin(), digits.rend()};
    }

private:
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        assert(carry == 0);
    }

    // The remainder; the quotient stays.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            const std::uint64_t part = (remainder << 32) | *limb;
            *limb = static_cast<std::uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        return static_cast<std::uint32_t>(remainder);
    }

    bool is_zero() const {
        return std::all_of(limbs_.begin(), limbs_.end(), [](std::uint32_t limb) { return limb == 0; });
    }

    std::array<std::uint32_t, 14> limbs_{};  // the lowest first
};

// Keeps the first `count` of the digits, rounded on all of those dropped,
// ties to even; returns 1 where the rounding carried into a new first digit
// ("9999999" up to "1000000"), which moves the point, and 0 otherwise.
int round_half_to_even(std::string& digits, int count) {
    if (std::ssize(digits) <= count) return 0;
    const std::string_view dropped = std::string_view(digits).substr(to_index(count));
    const bool above_half = dropped.front() > '5' ||
                            (dropped.front() == '5' && dropped.find_first_not_of('0', 1) != std::string_view::npos);
    const bool tie = dropped.front() == '5' && !above_half;
    digits.resize(to_index(count));
    if (!above_half && !(tie && (digits.back() - '0') % 2 == 1)) return 0;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return 0;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return 1;
}


using limbs::Limbs;
using limbs::divide_by_ten;
using limbs::is_zero;
using limbs::multiply_add;

// The bits of n from `bit` up, which are few, taken out of it.
std::uint32_t take_bits_from(Limbs& n, int bit) {
    const std::size_t limb = to_index(bit / 32);
    const int shift = bit % 32;
    std::uint64_t above = 0;
    for (std::size_t at = n.size(); at > limb; --at) above = above << 32 | n[at - 1];
    n.resize(std::min(n.size(), limb + 1));
    if (limb < n.size()) n[limb] &= shift == 0 ? 0 : (std::uint32_t{1} << shift) - 1;
    return static_cast<std::uint32_t>(above >> shift);
}

// The exact digits rounded, ties to even, so that `kept` of them remain (none
// when the value is below half of the last place kept); a carry moves the point.
void round_to(ExactDecimal& decimal, int kept) {
    if (kept > 0) {
        decimal.before_point += round_half_to_even(decimal.digits, kept);
        return;
    }
    const bool above_half = kept == 0 && !decimal.digits.empty() &&
                            (decimal.digits[0] > '5' ||
                             (decimal.digits[0] == '5' && decimal.digits.find_first_not_of('0', 1) != std::string::npos));
    decimal.digits = above_half ? "1" : "";
    if (above_half) ++decimal.before_point;
}

std::string laid_out(ExactDecimal decimal) {
    if (decimal.digits.find_first_not_of('0') == std::string::npos) return "0";
    return plain_layout(decimal.negative, std::move(decimal.digits), decimal.before_point);
}

// The exact product of a Real and a decimal factor, rounded once to
// `significant_digits` digits, ties to even.
ExactDecimal product_digits(Real x, DecimalFactor factor, int significant_digits) {
    const Real::Parts parts = x.parts();
    // |x| = significand × 2^exponent, and 2^-n = 5^n × 10^-n.
    const int exponent = parts.exponent - 24;
    Natural exact(Wide(parts.significand) * factor.digits);
    if (exponent >= 0) exact.multiply_by_power(2, exponent);
    else exact.multiply_by_power(5, -exponent);
    const int places = factor.places + std::max(-exponent, 0);
    std::string digits = exact.decimal();
    const auto count = static_cast<int>(digits.size());
    const int before_point = round_half_to_even(digits, significant_digits) + count - places;
    return {parts.negative, std::move(digits), before_point};
}

// In a Real's layout, without the zeros at the end.
std::string shown_layout(ExactDecimal decimal) {
    std::string& digits = decimal.digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.empty()) return "0";
    const auto count = static_cast<int>(digits.size());
    StringWriter out;
    if (decimal.negative) out.put('-');
    lay_out(out, digits.data(), count, decimal.before_point - count);
    return std::move(out).text();
}

}  // namespace

std::string real_to_text(Real x) {
    if (is_zero(x)) return " 0";
    const Real::Parts parts = x.parts();
    TextWriter out;
    out.put(parts.negative ? '-' : ' ');
    const int k = scale_table[to_index(parts.exponent - lowest_exponent)];
    const std::uint32_t n = scaled_integer(parts.significand, parts.exponent, power_table[to_index(k - lowest_scale)]);
    lay_out(out, significant_digits(round_to_seven_digits(n, -k)));
    return out.text();
}

std::string shown_number(Real x) {
    std::string text = real_to_text(x);
    if (text.front() == ' ') text.erase(0, 1);
    return text;
}

std::string plain_decimal(double value, int significant_digits) {
    if (value == 0) return "0";
    ExactDecimal decimal = exact_decimal(value);
    round_to(decimal, significant_digits);
    return laid_out(std::move(decimal));
}

std::string hexadecimal_digits(std::uint32_t value, std::size_t width) {
    std::string digits;
    for (; value != 0 || digits.size() < width; value >>= 4) digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
    return digits;
}

std::string fixed_decimal(double value, int decimals) {
    ExactDecimal decimal = exact_decimal(value);
    round_to(decimal, decimal.before_point + decimals);
    // The sign stays on whatever rounds to zero, as printf keeps it.
    decimal.negative = false;
    std::string text = (std::signbit(value) ? "-" : "") + laid_out(std::move(decimal));
    const std::size_t point = text.find('.');
    const int shown = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    if (decimals > 0) text.append(point == std::string::npos ? "." : "").append(to_index(decimals - shown), '0');
    return text;
}

std::string plain_decimal_product(Real x, DecimalFactor factor, int significant_digits) {
    if (is_zero(x) || factor.digits == 0) return "0";
    ExactDecimal decimal = product_digits(x, factor, significant_digits);
    return plain_layout(decimal.negative, std::move(decimal.digits), decimal.before_point);
}

ExactDecimal exact_decimal(double value) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    // |value| = significand · 2^exponent, with a whole significand of 53 bits.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    ExactDecimal decimal;
    decimal.negative = std::signbit(value);
    const int point = std::max(-exponent, 0);  // the bits below the point
    Limbs bits = {static_cast<std::uint32_t>(significand), static_cast<std::uint32_t>(significand >> 32)};
    for (int doubling = 0; doubling < exponent; ++doubling) multiply_add(bits, 2, 0);
    // The whole part, bit by bit above the point, then digit by digit.
    Limbs whole;
    for (int bit = static_cast<int>(bits.size()) * 32 - 1; bit >= point; --bit) {
        multiply_add(whole, 2, (bits[to_index(bit / 32)] >> (bit % 32)) & 1);
    }
    take_bits_from(bits, point);
    while (!is_zero(whole)) decimal.digits.push_back(static_cast<char>('0' + divide_by_ten(whole)));
    std::reverse(decimal.digits.begin(), decimal.digits.end());
    decimal.before_point = static_cast<int>(decimal.digits.size());
    // Each digit after the point: the bits that ten times the rest puts above it.
    while (!is_zero(bits)) {
        multiply_add(bits, 10, 0);
        decimal.digits.push_back(static_cast<char>('0' + take_bits_from(bits, point)));
    }
    // Leading zeros of a value below 1 move the point instead.
    const std::size_t first = std::min(decimal.digits.find_first_not_of('0'), decimal.digits.size());
    decimal.before_point -= static_cast<int>(first);
    decimal.digits.erase(0, first);
    return decimal;
}

ExactDecimal shortest_decimal(double value) {
    const ExactDecimal exact = exact_decimal(value);
    if (exact.digits.empty()) return exact;  // zero
    for (int kept = 1;; ++kept) {
        ExactDecimal decimal = exact;
        round_to(decimal, kept);
        // Read back as every reader of a number here reads it.
        const std::string text = (decimal.negative ? "-" : "") + decimal.digits + "e" +
                                 std::to_string(decimal.before_point - static_cast<int>(decimal.digits.size()));
        if (kept >= 17 || decimal_double(text)->value == value) return decimal;
    }
}

std::string decimal_text(bool negative, std::string_view digits, int exponent) {
    StringWriter out;
    if (negative) out.put('-');
    lay_out(out, digits.data(), static_cast<int>(digits.size()), exponent);
    return std::move(out).text();
}

std::string shown_decimal(double value, int significant_digits) {
    if (value == 0) return "0";
    ExactDecimal decimal = exact_decimal(value);
    round_to(decimal, significant_digits);
    return shown_layout(std::move(decimal));
}

std::string shown_decimal_product(Real x, DecimalFactor factor, int significant_digits) {
    if (is_zero(x) || factor.digits == 0) return "0";
    return shown_layout(product_digits(x, factor, significant_digits));
}

}  // namespace korvanex
