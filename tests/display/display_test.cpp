/*
 * Checks the text a number gets on screen, from a Real through real_to_text and from plain digits
 * or a double through the decimal helpers. Two tables feed one parameterised test, the first with
 * worked values and the second mostly with the ends of the range. The sign tests then derive the
 * negative text from the positive one. The last two tests leave Real behind: one lays out given
 * digits, the other rounds a double first and also looks at its shortest digits.
 */
#include "numbers/display.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanex {
namespace {

using namespace literals;

// One table row. The name becomes part of the test's name, so it may hold letters, digits and
// underscores and must not repeat within its table.
struct Shown {
    const char* name;
    Real value;
    const char* text;
};

// GoogleTest finds this by argument lookup and prints the name in a failure; without it the row
// would appear as raw bytes.
void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.name; }

class DisplayText : public testing::TestWithParam<Shown> {};

TEST_P(DisplayText, MatchesTheWorkedExample) {
    EXPECT_EQ(real_to_text(GetParam().value), GetParam().text);
}

// The rows sit on both sides of the switch between the two forms. Seven places after the point
// still fit the fixed form (1E-7 is .0000001), while 0.00012345 would need eight and becomes
// 1.2345E-04. Upwards, 9999999 stays fixed and 10000000 turns into 1E+07.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DisplayText,
    testing::Values(
        Shown{"zero", Real(), " 0"},
        Shown{"one", 1_r, " 1"},
        Shown{"minus_one", -1_r, "-1"},
        Shown{"half", 0.5_r, " .5"},
        Shown{"minus_half", -0.5_r, "-.5"},
        Shown{"twelve_and_a_half", 12.5_r, " 12.5"},
        Shown{"nearest_47_634", 47.634_r, " 47.634"},
        Shown{"hundred", 100_r, " 100"},
        Shown{"one_third", (1_r / 3_r).at({}), " .3333333"},
        Shown{"two_thirds", (2_r / 3_r).at({}), " .6666667"},
        Shown{"hundredth", 0.01_r, " .01"},
        Shown{"thousandth", 0.001_r, " .001"},
        Shown{"six_places", 0.000123_r, " .000123"},
        Shown{"eight_places", 0.00012345_r, " 1.2345E-04"},
        Shown{"seven_places", 0.1234567_r, " .1234567"},
        Shown{"eight_places_below_a_tenth", 0.01234567_r, " 1.234567E-02"},
        Shown{"ten_to_minus_7", 1E-7_r, " .0000001"},
        Shown{"one_and_a_half_e_minus_7", 1.5E-7_r, " 1.5E-07"},
        Shown{"ten_to_minus_8", 1E-8_r, " 1E-08"},
        Shown{"pi", 3.14159265_r, " 3.141593"},
        Shown{"nearest_8_02_rounds_twice", 8.02_r, " 8.020001"},
        Shown{"nearest_9_52_rounds_twice", 9.52_r, " 9.520001"},
        Shown{"nearest_26_523", 26.523_r, " 26.523"},
        Shown{"root_of_70_loses_its_zeros", square_root(70_r).at({}), " 8.3666"},
        Shown{"feet_per_second_factor", 0.68027210235595703125_r, " .6802721"},
        Shown{"below_a_million", 999999.9375_r, " 999999.9"},
        Shown{"million", 1000000_r, " 1000000"},
        Shown{"tie_below_rounds_up", 1234566.5_r, " 1234567"},
        Shown{"seven_digits", 1234567_r, " 1234567"},
        Shown{"tie_above_rounds_up", 1234567.5_r, " 1234568"},
        Shown{"largest_fixed", 9999999_r, " 9999999"},
        Shown{"ten_million", 10000000_r, " 1E+07"},
        Shown{"nearest_9999999_5", 9999999.5_r, " 1E+07"},
        Shown{"eight_digits", 12345678_r, " 1.234568E+07"},
        Shown{"minus_eight_digits", -12345678_r, "-1.234568E+07"},
        Shown{"nine_digits_held_inexactly", 123456789_r, " 1.234568E+08"},
        Shown{"two_to_the_24", 16777216_r, " 1.677722E+07"},
        Shown{"ten_to_the_10", 1E10_r, " 1E+10"},
        Shown{"near_the_top", 1.7E38_r, " 1.7E+38"},
        Shown{"near_the_bottom", 3E-39_r, " 3E-39"},
        Shown{"truncated_power_keeps_n_even", 9480339456_r, " 9.480339E+09"}),
    [](const auto& info) { return std::string(info.param.name); });

// A second table for the same test needs its own prefix. The longest text has 13 characters: sign,
// eight for 1.234567 and four for E-04.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, DisplayText,
    testing::Values(
        Shown{"largest", Real::max, " 1.701412E+38"},
        Shown{"minus_largest", -Real::max, "-1.701412E+38"},
        Shown{"smallest", Real::min, " 2.938736E-39"},
        Shown{"nine_places_in_exponent_form", 0.000000012_r, " 1.2E-08"},
        Shown{"point_nine_nine_nine", 0.999_r, " .999"},
        Shown{"two_point_five", 2.5_r, " 2.5"},
        Shown{"longest_text", -0.0001234567_r, "-1.234567E-04"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplaySign, NegativeValuesShowMinusWhereThePositiveOnesShowABlank) {
    for (const Real value : {1_r, 0.5_r, 47.634_r, 12345678_r, 3E-39_r, Real::max}) {
        const std::string positive = real_to_text(value);
        const std::string negative = real_to_text(-value);
        // Fatal, because the next line drops one character on the understanding that it is the
        // blank.
        ASSERT_EQ(positive.front(), ' ');
        EXPECT_EQ(negative, "-" + positive.substr(1));
    }
}

// The negated zero must keep the blank in the sign's place, so a zero looks the same however it
// came about.
TEST(DisplaySign, ZeroFromASubtractionShowsWithoutSign) {
    EXPECT_EQ(real_to_text(-(5_r - 5_r).at({})), " 0");
}

// Decimals that are not Reals, in a Real's layout: the digits as given, the
// form switching where a Real's does.
TEST(DecimalText, LaysOutAnyDigitsAsARealsAre) {
    // The value is the digits times ten to the exponent: 496 with -1 is 49.6. Zeros at the end are
    // kept, so 10 with -2 gives .10, and a positive number gets no leading blank here.
    struct Case {
        bool negative;
        const char* digits;
        int exponent;
        const char* text;
    };
    for (const Case& c : {Case{false, "496", -1, "49.6"}, Case{false, "10", -2, ".10"}, Case{false, "0", -2, ".00"},
                          Case{true, "31", -1, "-3.1"}, Case{false, "10", 0, "10"}, Case{false, "31", 2, "3100"},
                          Case{false, "9999999", 0, "9999999"}, Case{false, "10000000", 0, "1.0000000E+07"},
                          Case{false, "600", 17, "6.00E+19"}, Case{false, "12", -8, "1.2E-07"},
                          Case{false, "1", -7, ".0000001"}, Case{false, "495610694885", -10, "4.95610694885E+01"},
                          Case{false, "1", -300, "1E-300"}})
        EXPECT_EQ(decimal_text(c.negative, c.digits, c.exponent), c.text) << c.digits << "E" << c.exponent;
}

TEST(DecimalText, OfADoubleHasItsSignificantDigitsRoundedOnItsExactValue) {
    struct Case {
        double value;
        const char* text;
    };
    // At seven digits 12345675 is an exact tie between ...67 and ...68 and goes to the even
    // 1.234568E+07.
    for (const Case& c : {Case{0, "0"}, Case{0.0433012701892219, "4.330127E-02"}, Case{0.4330128, ".4330128"}, Case{4.0100731e19, "4.010073E+19"},
                          Case{-2.5, "-2.5"}, Case{12345675, "1.234568E+07"}, Case{0.125, ".125"},
                          Case{1234567.5, "1234568"}, Case{8.5, "8.5"}, Case{1e-300, "1E-300"}})
        EXPECT_EQ(shown_decimal(c.value, 7), c.text) << c.value;
    // The fewest digits that read back as the same double.
    struct Shortest {
        // The digits stand behind the point and before_point moves it: 15 with 4 is 0.15 times
        // 10000, the size of -1500, whose sign is held apart.
        double value;
        const char* digits;
        int before_point;
    };
    for (const Shortest& c : {Shortest{0.1, "1", 0}, Shortest{0.95, "95", 0}, Shortest{3.089552, "3089552", 1},
                              Shortest{1.0 / 3, "3333333333333333", 0}, Shortest{0.1 + 0.2, "30000000000000004", 0},
                              Shortest{5e-324, "5", -323}, Shortest{-1500, "15", 4}}) {
        const ExactDecimal found = shortest_decimal(c.value);
        // Trailing zeros are cut before comparing, so the test leaves open whether
        // shortest_decimal returns them.
        EXPECT_EQ(found.digits.substr(0, found.digits.find_last_not_of('0') + 1), c.digits) << c.value;
        EXPECT_EQ(found.before_point, c.before_point) << c.value;
        EXPECT_EQ(found.negative, c.value < 0) << c.value;
    }
    // Ties go to even on the exact value, as plain_decimal's do.
    EXPECT_EQ(shown_decimal(0.125, 2), ".12");
    // The same tie in the other layout: plain_decimal writes the zero before the point that
    // shown_decimal leaves out.
    EXPECT_EQ(plain_decimal(0.125, 2), "0.12");
}

}  // namespace
}  // namespace korvanex
