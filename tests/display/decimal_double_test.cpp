// The double nearest a decimal text, read against the C library's strtod:
// ties and near-ties, both ends of the range, very long texts, and a spread
// of ordinary ones; and the texts it refuses.

#include "numbers/decimal_double.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace korvanex {
namespace {

// The value strtod reads, and out of range as the GNU C library's ERANGE
// says, in every C library: infinite, or a number that is not zero held
// below the normal doubles.
void expect_as_strtod(const std::string& text) {
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    const bool not_zero = text.substr(0, text.find_first_of("eE")).find_first_of("123456789") != std::string::npos;
    const bool range_error = std::isinf(expected) || (not_zero && std::fabs(expected) < DBL_MIN);
    ASSERT_EQ(end, text.c_str() + text.size()) << text;
    const std::optional<DecimalDouble> read = decimal_double(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(std::memcmp(&read->value, &expected, sizeof expected), 0) << text << ": " << read->value << " for " << expected;
    EXPECT_EQ(read->out_of_range, range_error) << text;
}

TEST(DecimalDouble, ReadsEveryNumberAsStrtodDoes) {
    const std::vector<std::string> texts = {
        "0", "-0", "+0.0", "0.95", ".95", "95.", "1e6", "1E+6", "2.5e-3", "0.1", "0.3", "7", "-7.25",
        "9007199254740993", "9007199254740992.5", "9007199254740993.0000000000000000001",  // ties and beyond
        "2.2250738585072014e-308", "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "1e-320", "1e-400", "0e-400", "1.7976931348623157e308", "1.7976931348623158e308",
        "1.7976931348623159e308", "1e308", "1e309", "1e400", "123456789012345678901234567890", "0.000001",
        std::string(900, '1') + "e-900", "0." + std::string(850, '0') + "1", "1" + std::string(30, '0') + "e-30",
    };
    for (const std::string& text : texts) expect_as_strtod(text);
}

TEST(DecimalDouble, ReadsRandomNumbersAsStrtodDoes) {
    std::mt19937_64 random(2026);
    std::uniform_int_distribution<int> digits(1, 25);
    std::uniform_int_distribution<int> exponent(-340, 320);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int number = 0; number < 20000; ++number) {
        std::string text;
        for (int count = digits(random); count > 0; --count) text.push_back(static_cast<char>('0' + digit(random)));
        if (digit(random) < 5) text.insert(text.size() / 2, ".");
        text += "e" + std::to_string(exponent(random));
        expect_as_strtod(text);
    }
    // Midpoints between neighbouring doubles, written out exactly enough.
    std::uniform_real_distribution<double> any(1e-300, 1e300);
    for (int number = 0; number < 2000; ++number) {
        const double low = any(random);
        const double high = std::nextafter(low, 2 * low);
        char text[64];
        std::snprintf(text, sizeof text, "%.40e", low / 2 + high / 2);
        expect_as_strtod(text);
    }
}

TEST(DecimalDouble, RefusesWhatIsNoDecimalNumber) {
    for (const char* text : {"", "-", "+", ".", "e5", ".e1", "1e", "1e+", "1.2.3", "0x10", "1 ", " 1", "inf", "nan", "1_0", "--1"})
        EXPECT_FALSE(decimal_double(text)) << text;
}

}  // namespace
}  // namespace korvanex
