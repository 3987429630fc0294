/*
 * Works out by exact fractions which value a typed number must take, and whether a line is
 * accepted as a number or text answer. reference_to_real drops blanks, gathers the digits into a
 * mantissa below 2^64 and a power of ten k, and then follows one of two rounding paths, chosen by
 * the source and the size of the mantissa. Both paths finish in to_real_value, which applies the
 * range limits. Text that begins with & goes to based_integer instead. `end` is a position in the
 * text as given, blanks included, so reference_number_answer can tell whether anything was left
 * unread.
 */
#include "tests/reference/reference_conversion.h"

#include <cmath>
#include <vector>

#include "tests/reference/big_natural.h"

namespace korvanex::reference {

namespace {

// A non-negative fraction.
struct Fraction {
    BigNatural numerator;
    BigNatural denominator = 1;
};

// significand * 2^exponent.
struct Dyadic {
    BigNatural significand;
    int exponent = 0;
};

Fraction times_power_of_two(Fraction x, int exponent) {
    if (exponent >= 0) {
        x.numerator <<= exponent;
    } else {
        // A negative exponent enlarges the denominator instead of shifting bits out of the
        // numerator, so nothing is lost.
        x.denominator <<= -exponent;
    }
    return x;
}

// x rounded to `bits` significant bits, to nearest, ties to even; x > 0.
Dyadic round_fraction(const Fraction& x, int bits) {
    // Find e with 2^(bits-1) <= x / 2^e < 2^bits.
    int exponent = x.numerator.bit_length() - x.denominator.bit_length() - bits;
    // Captures by reference, so each call uses the exponent as corrected so far. The guess from
    // the bit lengths is at most one too low: 10 to 3 bits starts at 0, 10 is not below 8, and
    // exponent 1 gives 5.
    auto scaled = [&] { return times_power_of_two(x, -exponent); };
    while (true) {
        const Fraction s = scaled();
        if (s.numerator < (s.denominator << (bits - 1))) {
            --exponent;
        } else if (s.numerator >= (s.denominator << bits)) {
            ++exponent;
        } else {
            break;
        }
    }
    const Fraction s = scaled();
    const BigNatural::Division division = s.numerator.divide(s.denominator);
    BigNatural significand = division.quotient;
    const BigNatural twice_remainder = division.remainder << 1;
    // Comparing twice the remainder with the denominator tells below, at and above one half apart.
    // 11 to 3 bits is 5 1/2, a tie on an odd 5, and becomes 6 * 2 = 12.
    const bool round_up = twice_remainder > s.denominator || (twice_remainder == s.denominator && significand.bit(0));
    if (round_up) significand += 1;
    // Rounding up can carry into one bit more: 15 to 3 bits goes from 7 1/2 to 8, which is stored
    // as 4 with the exponent raised to 2. The bit shifted out is zero.
    if (significand.bit_length() > bits) {
        significand >>= 1;
        ++exponent;
    }
    return {significand, exponent};
}

Fraction fraction_of(const Dyadic& x) { return times_power_of_two({x.significand, 1}, x.exponent); }

bool is_below(const Fraction& x, int power_of_two) {
    const Fraction limit = times_power_of_two({1, 1}, power_of_two);
    // Cross-multiplied, so neither fraction has to be divided or reduced.
    return x.numerator * limit.denominator < limit.numerator * x.denominator;
}

// The Real rules on an exact positive value: below 2^-128 it is zero;
// rounded to 24 bits it must stay below 2^127.
ReferenceNumber to_real_value(const Fraction& x) {
    ReferenceNumber result;
    // Tested before rounding, so a value just under 2^-128 is zero even if 24 bits would round it
    // up to the limit. Zero must also leave here, as round_fraction could not scale it.
    if (x.numerator.is_zero() || is_below(x, -128)) return result;
    const Dyadic rounded = round_fraction(x, 24);
    // Tested after rounding: a value that rounds up to 2^127 has a 24-bit significand and exponent
    // 104, and 128 is over the limit.
    if (rounded.significand.bit_length() + rounded.exponent > 127) {
        result.overflow = true;
        return result;
    }
    // A double holds 24 bits exactly, so the conversion adds no rounding of its own.
    result.value = std::ldexp(static_cast<double>(rounded.significand.low_64_bits()), rounded.exponent);
    return result;
}

Fraction power_of_ten(int exponent) {
    const BigNatural power = BigNatural::power(10, static_cast<unsigned>(std::abs(exponent)));
    return exponent >= 0 ? Fraction{power, 1} : Fraction{1, power};
}

// The characters that count, each with its place in the text.
struct Significant {
    char upper;
    std::size_t index;
};

std::vector<Significant> significant_characters(std::string_view text) {
    std::vector<Significant> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Blanks are dropped even between digits, so "1 2" reads as 12.
        if (c == ' ' || c == '\t' || c == '\n') continue;
        characters.push_back({(c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c, i});
    }
    return characters;
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// `i` is the place after the &. Without H or O the digits are octal, and with no digits at all the
// value is 0.
ReferenceNumber based_integer(const std::vector<Significant>& s, std::size_t i, std::size_t text_size) {
    auto end_at = [&](std::size_t at) { return at < s.size() ? s[at].index : text_size; };
    int base = 8;
    if (i < s.size() && s[i].upper == 'H') {
        base = 16;
        ++i;
    } else if (i < s.size() && s[i].upper == 'O') {
        ++i;
    }
    long value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i].upper;
        long digit = -1;
        if (is_decimal_digit(c)) digit = c - '0';
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0 || digit >= base) break;
        value = value * base + digit;
        // Checked at each digit, so `value` stays small however many digits follow.
        if (value > 65535) return {.overflow = true};
    }
    // The upper half of the 16-bit range stands for negative numbers: &H7FFF is 32767, &H8000 is
    // -32768 and &HFFFF is -1.
    return {.value = static_cast<double>(value >= 32768 ? value - 65536 : value), .end = end_at(i)};
}

}  // namespace

ReferenceNumber reference_to_real(std::string_view text, NumberSource source) {
    const std::vector<Significant> s = significant_characters(text);
    auto end_at = [&](std::size_t at) { return at < s.size() ? s[at].index : text.size(); };
    std::size_t i = 0;
    if (!s.empty() && s[0].upper == '&') return based_integer(s, 1, text.size());

    bool negative = false;
    if (i < s.size() && (s[i].upper == '-' || s[i].upper == '+')) {
        negative = s[i].upper == '-';
        ++i;
    }
    const BigNatural limit = BigNatural(1) << 64;
    BigNatural mantissa;
    // The value is mantissa * 10^k: "12.5" gives 125 and k = -1, and "12.5E3" ends with k = 2.
    long k = 0;
    bool point = false;
    bool mantissa_full = false;
    for (; i < s.size(); ++i) {
        const char c = s[i].upper;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!is_decimal_digit(c)) break;
        if (!mantissa_full) {
            const BigNatural next = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            // The first digit that would take the mantissa to 2^64 closes it for good.
            // 18446744073709551616 keeps its first 19 digits, and the dropped 6 only raises k to
            // 1. Digits dropped after the point leave k alone.
            mantissa_full = next >= limit;
            if (!mantissa_full) {
                mantissa = next;
                if (point) --k;
                continue;
            }
        }
        if (!point) ++k;
    }
    if (i < s.size() && (s[i].upper == 'E' || s[i].upper == 'D')) {
        ++i;
        bool exponent_negative = false;
        if (i < s.size() && (s[i].upper == '-' || s[i].upper == '+')) {
            exponent_negative = s[i].upper == '-';
            ++i;
        }
        long exponent = 0;
        for (; i < s.size() && is_decimal_digit(s[i].upper); ++i) {
            // The cap keeps a long run of exponent digits from overflowing; 32767 is already far
            // outside the range handled below.
            exponent = std::min(exponent * 10 + (s[i].upper - '0'), 32767L);
        }
        k += exponent_negative ? -exponent : exponent;
    } else if (i < s.size() && (s[i].upper == '%' || s[i].upper == '#' || s[i].upper == '!')) {
        // A type mark is consumed without changing the value, and only where no exponent was
        // given.
        ++i;
    }

    ReferenceNumber result;
    // A zero mantissa is tested first, so "0E99" is zero and not an overflow. Settling extreme k
    // here also bounds the powers of ten built below.
    if (mantissa.is_zero() || k < -55) {
        result = {};
    } else if (k > 38) {
        result.overflow = true;
    } else if (source == NumberSource::answer && mantissa < BigNatural(1) << 24) {
        // A short answer uses a power of ten already rounded to 24 bits. The power is taken for
        // the size of k, so a negative k divides by it: ".1" is 1 / 10, not 1 times a rounded
        // tenth.
        const Fraction power = fraction_of(round_fraction(power_of_ten(static_cast<int>(std::abs(k))), 24));
        const Fraction x = k >= 0 ? Fraction{mantissa * power.numerator, power.denominator}
                                  : Fraction{mantissa * power.denominator, power.numerator};
        result = to_real_value(x);
    } else {
        const Fraction exact = power_of_ten(static_cast<int>(k));
        // Rounds the exact product to 56 bits and then to 24. Going straight to 24 bits could give
        // another result near a tie.
        result = to_real_value(fraction_of(round_fraction({mantissa * exact.numerator, exact.denominator}, 56)));
    }
    if (negative) result.value = -result.value;
    if (result.value == 0) result.value = 0;  // one zero, without a sign
    result.end = end_at(i);
    return result;
}

ReferenceAnswer reference_number_answer(std::string_view line) {
    const ReferenceNumber number = reference_to_real(line, NumberSource::answer);
    // Comes before the check of the rest, so an overflow is reported whatever follows the number.
    if (number.overflow) return {.overflow = true, .value = std::nullopt};
    for (std::size_t i = number.end; i < line.size(); ++i) {
        // "12X" stops at the X and is not accepted, while an empty line has nothing left over and
        // counts as 0.
        if (line[i] != ' ') return {};
    }
    return {.value = number.value};
}

std::optional<std::string> reference_text_answer(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    std::string text;
    if (i < line.size() && line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) text += line[i];
        // A missing closing quote is accepted, and the text then runs to the end of the line with
        // its trailing blanks.
        if (i == line.size()) return text;
        for (++i; i < line.size(); ++i) {
            if (line[i] != ' ') return std::nullopt;
        }
        return text;
    }
    for (; i < line.size(); ++i) {
        // A comma is allowed only inside quotes: "A,B" in quotes is taken whole, and without them
        // it is refused.
        if (line[i] == ',') return std::nullopt;
        text += line[i];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace korvanex::reference
