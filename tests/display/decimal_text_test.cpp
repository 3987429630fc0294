// The program's own decimal text of a double, read against the C library's
// printf, which rounds the exact binary value too: ties, carries into a new
// digit, values far below one and far above it, and a spread of ordinary ones.

#include "numbers/display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace korvanex {
namespace {

// printf's "%.*e", laid out as plain_decimal lays it out.
std::string printf_plain(double value, int significant_digits) {
    if (value == 0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1, value);
    std::string scientific(buffer);
    const bool negative = scientific.front() == '-';
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.') digits.push_back(scientific[i]);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int before_point = std::stoi(scientific.substr(e + 1)) + 1;
    const int count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    if (before_point <= 0) return text + "0." + std::string(static_cast<std::size_t>(-before_point), '0') + digits;
    if (before_point >= count) return text + digits + std::string(static_cast<std::size_t>(before_point - count), '0');
    return text + digits.substr(0, static_cast<std::size_t>(before_point)) + "." +
           digits.substr(static_cast<std::size_t>(before_point));
}

std::string printf_fixed(double value, int decimals) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::vector<double> values_to_read() {
    std::vector<double> values = {
        0.5, 1.5, 2.5, 0.125, 0.375, 1234.5625, 2604.3255, 170.82135, 10498.455,  // ties and near-ties
        9.9999995, 99999.995, 0.99999999, 999.9999999,                              // carries into a new digit
        1e-300, 4.9406564584124654e-324, 2.2250738585072014e-308, 1e300,           // far from one
        std::numeric_limits<double>::max(), 76.65531, 0.3048, 1.609344, 0.45359237, 47.631397247314453,
        -0.0, -0.001, -0.004, -2.5, -170.82135, 320.0, 5.0e-3, 0.015, 0.025,
    };
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> exponent(-40, 40);
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (int i = 0; i < 2000; ++i) values.push_back(mantissa(random) * std::pow(10.0, std::floor(exponent(random))));
    return values;
}

TEST(DecimalText, PlainDecimalRoundsTheExactValueAsPrintfDoes) {
    for (const double value : values_to_read()) {
        if (value == 0) continue;
        for (const int digits : {1, 4, 7, 17}) {
            ASSERT_EQ(plain_decimal(value, digits), printf_plain(value, digits)) << value << " to " << digits;
        }
    }
    EXPECT_EQ(plain_decimal(0.0, 7), "0");
}

TEST(DecimalText, FixedDecimalRoundsTheExactValueAsPrintfDoes) {
    for (const double value : values_to_read()) {
        if (std::fabs(value) > 1e30) continue;
        for (const int decimals : {0, 2, 5}) {
            ASSERT_EQ(fixed_decimal(value, decimals), printf_fixed(value, decimals)) << value << " to " << decimals;
        }
    }
}

}  // namespace
}  // namespace korvanex
