/*
 * Checks three screens, one that combines speeds at right angles and two that convert between
 * miles per hour and feet per second. For each, a layout test compares a complete screen, and a
 * table of cases then reads only the row with the result. The combined speed screen is also tested
 * where it gives no result, for a count it does not handle and for a square that is too large.
 * Expected numbers include their leading blank or minus sign, since that character is part of the
 * line compared.
 */
#include <chrono>
#include <numeric>
#include <string>

#include "screen_test_support.h"
#include "screens/combined_conversions.h"

namespace korvanex::testing {
namespace {

const std::string title = "C O M B I N E D    S P E E D";
const std::string count_question = "HOW MANY DIFFERENT SPEEDS ARE THERE? ";

using CombinedSpeedScreen = ScreenTest;

TEST_F(CombinedSpeedScreen, TwoSpeedsAreAskedOnAClearedScreen) {
    // 3 and 4 give 5. With a count of 2 the title and the count question are gone, the questions
    // stand on rows 4 and 6, and the second has a blank before its question mark.
    EXPECT_FALSE(run(item::combined_speed, "2\r3\r4\r"));
    EXPECT_EQ(screen(), screen_of({{4, 1, "WHAT IS SPEED # 1? 3"},
                                   {6, 1, "WHAT IS SPEED # 2 ? 4"},
                                   {7, 1, car_speed_line(" 5")},
                                   {11, 1, return_prompt}}));
}

TEST_F(CombinedSpeedScreen, ThreeSpeedsAreAskedBelowTheCount) {
    // 1 + 4 + 4 = 9, whose root is 3. Here the title and the count stay, and the questions follow
    // on consecutive rows.
    EXPECT_FALSE(run(item::combined_speed, "3\r1\r2\r2\r"));
    EXPECT_EQ(screen(), screen_of({{2, 22, title},
                                   {6, 1, count_question + "3"},
                                   {7, 1, "WHAT IS SPEED # 1? 1"},
                                   {8, 1, "WHAT IS SPEED # 2? 2"},
                                   {9, 1, "WHAT IS SPEED # 3? 2"},
                                   {10, 1, car_speed_line(" 3")},
                                   {14, 1, return_prompt}}));
}

TEST_F(CombinedSpeedScreen, FourSpeedsAreAskedBelowTheCount) {
    // 1 + 4 + 4 + 16 = 25 gives 5. The result moves down one row with the extra question, and the
    // return prompt keeps its distance of four rows below it.
    EXPECT_FALSE(run(item::combined_speed, "4\r1\r2\r2\r4\r"));
    EXPECT_EQ(screen(), screen_of({{2, 22, title},
                                   {6, 1, count_question + "4"},
                                   {7, 1, "WHAT IS SPEED # 1? 1"},
                                   {8, 1, "WHAT IS SPEED # 2? 2"},
                                   {9, 1, "WHAT IS SPEED # 3? 2"},
                                   {10, 1, "WHAT IS SPEED # 4? 4"},
                                   {11, 1, car_speed_line(" 5")},
                                   {15, 1, return_prompt}}));
}

struct Components {
    const char* keys;  // the count, then the speeds
    // Depends on the count: row 7 for two speeds, 10 for three and 11 for four.
    int result_row;
    const char* speed;
};

class CombinedSpeed : public ScreenTest, public ::testing::WithParamInterface<Components> {};

TEST_P(CombinedSpeed, IsTheRootOfTheSumOfSquares) {
    run(item::combined_speed, GetParam().keys);
    EXPECT_EQ(row(GetParam().result_row), car_speed_line(GetParam().speed));
}

INSTANTIATE_TEST_SUITE_P(Cases, CombinedSpeed,
                         ::testing::Values(Components{"2\r3\r4\r", 7, " 5"}, Components{"2\r-3\r4\r", 7, " 5"},
                                           Components{"2\r0\r0\r", 7, " 0"},
                                           Components{"2\r12.5\r7.25\r", 7, " 14.45035"},
                                           Components{"3\r10\r20\r30\r", 10, " 37.41657"},
                                           Components{"4\r1\r2\r2\r4\r", 11, " 5"}));

class UnsupportedSpeedCount : public ScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsupportedSpeedCount, FindsAGoodCalculatorPausesAndGoesBackToTheMenu) {
    EXPECT_TRUE(run(item::combined_speed, std::string(GetParam()) + "\r"));
    // No speed is asked, and the message takes the row where the first question would stand.
    EXPECT_EQ(screen(), screen_of({{2, 22, title},
                                   {6, 1, count_question + GetParam()},
                                   {7, 1, "FIND A GOOD CALCULATOR"}}));
    // Adds up all pauses, so the test does not depend on how the wait is divided.
    const auto paused = std::accumulate(device.pauses().begin(), device.pauses().end(), std::chrono::microseconds{});
    // That makes half a millisecond for each count.
    EXPECT_EQ(paused, std::chrono::milliseconds(2500));  // 5000 counts
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

// 2.5 and 3.000001 show that the count is not rounded to a whole number first, and the empty
// answer counts as 0.
INSTANTIATE_TEST_SUITE_P(NotTwoThreeOrFour, UnsupportedSpeedCount,
                         ::testing::Values("0", "1", "5", "2.5", "-2", "", "3.000001"));

TEST_F(CombinedSpeedScreen, ASpeedOf131E18OverflowsWhenSquared) {
    // 1.31E+19 squared is 1.7161E+38, just above 2^127, which is about 1.7014E+38.
    EXPECT_EQ(failure(item::combined_speed, "2\r1.31E+19\r1\r"), ErrorCode::overflow);
}

struct Conversion {
    const char* answer;
    // With its leading blank or minus sign, as the screen prints it.
    const char* converted;
};

using MphToFpsScreen = ScreenTest;

TEST_F(MphToFpsScreen, ShowsFeetPerSecondOnRowTen) {
    EXPECT_FALSE(run(item::mph_to_fps, "100\r"));
    EXPECT_EQ(screen(), screen_of({{2, 28, "M.P.H.   TO   F.P.S."},
                                   {6, 1, "WHAT IS THE SPEED IN M.P.H.? 100"},
                                   {10, 1, "THE SPEED IN F.P.S. IS ----> 147 FEET PER SEC."},
                                   {14, 1, return_prompt}}));
}

class MphToFps : public ScreenTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(MphToFps, MultipliesBy147Hundredths) {
    run(item::mph_to_fps, std::string(GetParam().answer) + "\r");
    // The text before the number ends at the arrow, without a blank: 100 gives "----> 147", but
    // -30 gives "---->-44.1".
    EXPECT_EQ(row(10), std::string("THE SPEED IN F.P.S. IS ---->") + GetParam().converted + " FEET PER SEC.");
}

// 55 * 1.47 = 80.85 checks a result with a fraction, and the empty answer converts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, MphToFps,
                         ::testing::Values(Conversion{"100", " 147"}, Conversion{"0", " 0"}, Conversion{"", " 0"},
                                           Conversion{"-30", "-44.1"}, Conversion{"55", " 80.85"}));

using FpsToMphScreen = ScreenTest;

TEST_F(FpsToMphScreen, ShowsTheCarSpeedDirectlyBelowTheAnswer) {
    // The result stands on row 7 here, not on row 10 as in the other direction; the return prompt
    // is four rows below it in both.
    EXPECT_FALSE(run(item::fps_to_mph, "147\r"));
    EXPECT_EQ(screen(), screen_of({{2, 23, "FEET PER SEC.   TO   M.P.H."},
                                   {6, 1, "WHAT IS THE SPEED IN F.P.S.? 147"},
                                   {7, 1, car_speed_line(" 100")},
                                   {11, 1, return_prompt}}));
}

class FpsToMph : public ScreenTest, public ::testing::WithParamInterface<Conversion> {};

// The factor is 1 / 1.47 rounded to a Real. The answer 1 shows the factor itself, .6802721, and
// 147 must still come out as a plain 100 despite the rounding.
TEST_P(FpsToMph, MultipliesByTheNearestRealToTheInverse) {
    run(item::fps_to_mph, std::string(GetParam().answer) + "\r");
    EXPECT_EQ(row(7), car_speed_line(GetParam().converted));
}

INSTANTIATE_TEST_SUITE_P(Cases, FpsToMph,
                         ::testing::Values(Conversion{"147", " 100"}, Conversion{"88", " 59.86395"}, Conversion{"31", " 21.08844"},
                                           Conversion{"1", " .6802721"}, Conversion{"-147", "-100"}));

}  // namespace
}  // namespace korvanex::testing
