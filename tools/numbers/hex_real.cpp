/*
 * Converts a Real to a hexadecimal floating constant and back. Writing prints the value as a
 * double; reading moves one Reader through sign, prefix, digits and binary exponent, in that
 * order. The digits gather as an integer times a power of two, which hex_to_real reduces to an odd
 * integer to judge whether a Real can hold it. Text that does not fit gives an empty optional.
 */
#include "hex_real.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvanex {

namespace {

// The -1 ends the loop of read_hex_digits at the point, the p or a stray character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Reader {
    std::string_view text;
    std::size_t position = 0;

    bool at_end() const { return position == text.size(); }
    // The position moves only on a match, so a caller can try another character after a refusal.
    bool take(char c) {
        if (at_end() || text[position] != c) return false;
        ++position;
        return true;
    }
    bool take_either(char a, char b) { return take(a) || take(b); }
};

// Enough significand bits to tell a Real (24 bits) from a longer number.
constexpr int kept_bits = 60;

struct HexSignificand {
    std::uint64_t bits = 0;
    long exponent = 0;  // the value is bits * 2^exponent
    bool lost_bits = false;
    bool digits = false;
};

// Called once for each side of the point on the same significand. For "1.8" the bits go from 1 to
// 24 and the exponent to -4, which is 1.5.
void read_hex_digits(Reader& reader, HexSignificand& significand, bool after_point) {
    for (int digit; !reader.at_end() && (digit = hex_digit(reader.text[reader.position])) >= 0; ++reader.position) {
        significand.digits = true;
        if (std::bit_width(significand.bits) <= kept_bits - 4) {
            significand.bits = significand.bits * 16 + static_cast<unsigned>(digit);
            if (after_point) significand.exponent -= 4;
        } else {
            // With no room left, a zero digit is harmless but another one makes the value inexact.
            // A dropped digit before the point still multiplies by 16.
            significand.lost_bits = significand.lost_bits || digit != 0;
            if (!after_point) significand.exponent += 4;
        }
    }
}

// The exponent is required and must run to the end of the text, so anything behind it is refused.
std::optional<long> read_binary_exponent(Reader& reader) {
    if (!reader.take_either('p', 'P')) return std::nullopt;
    const bool negative = reader.take('-');
    if (!negative) reader.take('+');
    if (reader.at_end()) return std::nullopt;
    long exponent = 0;
    for (; !reader.at_end(); ++reader.position) {
        const char c = reader.text[reader.position];
        if (c < '0' || c > '9') return std::nullopt;
        // Growth stops at six digits, so a long exponent cannot overflow.
        if (exponent < 100000) exponent = exponent * 10 + (c - '0');
    }
    return negative ? -exponent : exponent;
}

}  // namespace

std::string real_to_hex(Real x) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", x.to_double());
    return text;
}

std::optional<Real> hex_to_real(std::string_view text) {
    Reader reader{text};
    const bool negative = reader.take('-');
    if (!negative) reader.take('+');
    if (!reader.take('0') || !reader.take_either('x', 'X')) return std::nullopt;
    HexSignificand significand;
    read_hex_digits(reader, significand, false);
    if (reader.take('.')) read_hex_digits(reader, significand, true);
    const std::optional<long> exponent = read_binary_exponent(reader);
    if (!significand.digits || !exponent || significand.lost_bits) return std::nullopt;
    // Zero leaves here, since shifting by its 64 trailing zeros would be undefined; its sign is
    // dropped.
    if (significand.bits == 0) return Real();
    const int trailing_zeros = std::countr_zero(significand.bits);
    const std::uint64_t odd_bits = significand.bits >> trailing_zeros;
    // For "0x1.8p+3", 24 with exponent -4 becomes the odd part 3 with exponent -4 + 3 + 3 = 2,
    // which is 12.
    const long binary_exponent = significand.exponent + trailing_zeros + *exponent;
    // A Real's odd part has at most 24 bits; its exponent lies within 2^-151..2^127.
    if (std::bit_width(odd_bits) > 24 || binary_exponent < -200 || binary_exponent > 200) return std::nullopt;
    const double magnitude = std::ldexp(static_cast<double>(odd_bits), static_cast<int>(binary_exponent));
    return Real::exactly(negative ? -magnitude : magnitude);
}

}  // namespace korvanex
