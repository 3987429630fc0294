#include "numbers/checked.h"
#include "numbers/conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korvanex {

namespace {

using literals::detail::Binary;

// Reads the characters of a number one at a time. Blanks, tabs and line
// feeds do not count anywhere; letters count in upper case. The end of the
// text reads as '\0', which, like a NUL in the text, is part of no number.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    char peek() {
        skip_ignored();
        if (position_ == text_.size()) return '\0';
        const char c = text_[position_];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    void take() { ++position_; }
    // Behind the last character taken and the ignored ones after it.
    std::size_t position() {
        skip_ignored();
        return position_;
    }

private:
    void skip_ignored() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                            text_[position_] == '\n')) {
            ++position_;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

int digit_value(char c, int base) {
    int value = base;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

Real exact_integer(int value) { return *Real::exactly(value); }

// "&H" hexadecimal, "&O" or "&" octal: a 16-bit pattern read as signed.
Real read_based_integer(Scanner& scanner, ErrorLocation location) {
    int base = 8;
    if (scanner.peek() == 'H') {
        base = 16;
        scanner.take();
    } else if (scanner.peek() == 'O') {
        scanner.take();
    }
    std::uint32_t pattern = 0;
    for (int digit; (digit = digit_value(scanner.peek(), base)) >= 0; scanner.take()) {
        pattern = pattern * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (pattern > 0xFFFF) raise_error(ErrorCode::overflow, location);
    }
    return exact_integer(pattern >= 0x8000 ? static_cast<int>(pattern) - 0x10000 : static_cast<int>(pattern));
}

// The number as mantissa * 10^scale.
struct Decimal {
    std::uint64_t mantissa = 0;
    std::int64_t scale = 0;
};

// Digits with at most one point. Digits that would take the mantissa past
// 64 bits are dropped, and so is every digit after them; dropped digits
// before the point still count for the scale.
void read_mantissa(Scanner& scanner, Decimal& decimal) {
    bool after_point = false;
    bool full = false;
    for (char c = scanner.peek(); (c >= '0' && c <= '9') || (c == '.' && !after_point); c = scanner.peek()) {
        scanner.take();
        if (c == '.') {
            after_point = true;
            continue;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        full = full || decimal.mantissa > (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
        if (!full) {
            decimal.mantissa = decimal.mantissa * 10 + digit;
            if (after_point) --decimal.scale;
        } else if (!after_point) {
            ++decimal.scale;
        }
    }
}

constexpr std::int64_t max_exponent = 32767;

// "E" or "D" with an optional sign and digits, its value capped at 32767.
std::int64_t read_exponent(Scanner& scanner) {
    const char sign = scanner.peek();
    if (sign == '+' || sign == '-') scanner.take();
    std::int64_t exponent = 0;
    for (char c = scanner.peek(); c >= '0' && c <= '9'; c = scanner.peek()) {
        scanner.take();
        exponent = std::min(exponent * 10 + (c - '0'), max_exponent);
    }
    return sign == '-' ? -exponent : exponent;
}

// An exponent, or one of the type suffixes, which end the number.
void read_number_end(Scanner& scanner, Decimal& decimal) {
    const char c = scanner.peek();
    if (c == 'E' || c == 'D') {
        scanner.take();
        decimal.scale += read_exponent(scanner);
    } else if (c == '%' || c == '#' || c == '!') {
        scanner.take();
    }
}

constexpr int max_scale = 38;
constexpr int min_scale = -55;
constexpr std::uint64_t exact_mantissa_limit = std::uint64_t(1) << 24;

// 10^n rounded to 24 significant bits: exact up to 10^10 (5^10 < 2^24),
// rounded from 10^11 on. 10^39 to 10^55 lie beyond the largest Real; each is
// held as its rounded 24-bit significand at a scale reduced by a power of two
// (a double here, which needs no scaling), so dividing by it gives the same
// once-rounded quotient as a Real power would, and the quotient follows the
// underflow rule like any other.
constexpr std::array<double, 1 - min_scale> powers_of_ten = [] {
    std::array<double, 1 - min_scale> powers{};
    for (int n = 0; n < static_cast<int>(powers.size()); ++n) powers[to_index(n)] = literals::detail::nearest_24_bits(1, n);
    return powers;
}();

// A short mantissa of a numeric answer: one rounding of the mantissa times
// or divided by the rounded power of ten. The double holds the product
// exactly and the quotient rounded to 53 bits, which rounds to the same Real
// as the exact quotient.
Real scaled_once(std::uint64_t mantissa, int scale, ErrorLocation location) {
    const double power = powers_of_ten[static_cast<std::size_t>(std::abs(scale))];
    const auto m = static_cast<double>(mantissa);
    return Real::rounded(scale >= 0 ? m * power : m / power).at(location);
}

// A long mantissa, or a menu text: the exact value rounded to nearest (ties
// to even) with a 56-bit significand, and that rounded again to 24 bits. The
// 56-bit value is the one the underflow rule judges.
Real scaled_extended(std::uint64_t mantissa, int scale, ErrorLocation location) {
    using namespace literals::detail;
    const Binary formed = round_to_bits(decimal_to_binary(mantissa, scale, 56), 56);
    if (is_below_smallest(formed)) return Real();
    const Binary rounded = round_to_bits(formed, 24);
    if (reaches_largest(rounded)) raise_error(ErrorCode::overflow, location);
    return *Real::exactly(std::ldexp(static_cast<double>(static_cast<std::uint64_t>(rounded.significand)),
                                     rounded.exponent));
}

Real decimal_value(Decimal decimal, NumberSource source, ErrorLocation location) {
    if (decimal.mantissa == 0) return Real();
    if (decimal.scale > max_scale) raise_error(ErrorCode::overflow, location);
    if (decimal.scale < min_scale) return Real();
    const int scale = static_cast<int>(decimal.scale);
    if (source == NumberSource::answer && decimal.mantissa < exact_mantissa_limit) {
        return scaled_once(decimal.mantissa, scale, location);
    }
    return scaled_extended(decimal.mantissa, scale, location);
}

}  // namespace

Conversion to_real(std::string_view text, NumberSource source, ErrorLocation location) {
    Scanner scanner(text);
    if (scanner.peek() == '&') {
        scanner.take();
        const Real value = read_based_integer(scanner, location);
        return {value, scanner.position()};
    }
    const char sign = scanner.peek();
    if (sign == '+' || sign == '-') scanner.take();
    Decimal decimal;
    read_mantissa(scanner, decimal);
    read_number_end(scanner, decimal);
    const Real magnitude = decimal_value(decimal, source, location);
    return {sign == '-' ? -magnitude : magnitude, scanner.position()};
}

}  // namespace korvanex
