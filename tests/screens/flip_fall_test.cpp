/*
 * Runs the flip vault and fall screens on scripted keys and checks their rows, speeds and endings.
 * Both divide by the square root of a value formed from the answers, and that value decides the
 * outcome: positive gives a speed, zero goes back to the menu as aborted, and negative fails at
 * the root. The fall cases are sorted into three suites by these outcomes, all fed from one
 * struct.
 */
#include <string>

#include "screen_test_support.h"
#include "screens/flip_fall.h"

namespace korvanex::testing {
namespace {

const std::string flip_horizontal = "WHAT IS THE HORIZONTAL DISTANCE FROM  POI TO POR? ";
const std::string flip_vertical = "WHAT IS THE  VERTICAL DISTANCE FROM POI TO POR?(IF -INDICATE)? ";
const std::string fall_horizontal = "WHAT IS THE HORIZONTAL  DISTANCE FROM POI TO POR? ";
const std::string fall_vertical = "WHAT IS THE VERTICAL  DISTANCE? (INDICATE IF NEGATIVE)? ";
const std::string fall_grade = "WHAT IS GRADE OF ROAD (IN + OR - %)? ";

using FlipVaultScreen = ScreenTest;

// The Enter after the second answer is the last key, so the screen stops at the return prompt,
// three empty rows below the speed.
TEST_F(FlipVaultScreen, AsksFromRowSixAndShowsTheSpeedDirectlyBelow) {
    EXPECT_FALSE(run(item::flip_vault, "50\r5\r"));
    EXPECT_EQ(screen(), screen_of({{2, 30, "F L I P   V A U L T"},
                                   {6, 1, flip_horizontal + "50"},
                                   {7, 1, flip_vertical + "5"},
                                   {8, 1, car_speed_line(" 28.84528")},
                                   {12, 1, "TO RETURN TO MENU HIT <ENTER> ? "}}));
}

struct Flight {
    const char* horizontal;
    const char* vertical;
    const char* speed;
};

class FlipVaultSpeed : public ScreenTest, public ::testing::WithParamInterface<Flight> {};

// The expected speeds fit 3.87 * horizontal / root of (horizontal - vertical). For 100 and 0 that
// is 387 / 10 = 38.7; for 50 and -5 the root is taken of 55, giving 26.09153. A horizontal
// distance of 0 with -4 is valid and gives 0, as the divisor is 2.
TEST_P(FlipVaultSpeed, IsShownOnRowEight) {
    const Flight& flight = GetParam();
    run(item::flip_vault, std::string(flight.horizontal) + "\r" + flight.vertical + "\r");
    EXPECT_EQ(row(8), car_speed_line(flight.speed));
}

INSTANTIATE_TEST_SUITE_P(Cases, FlipVaultSpeed,
                         ::testing::Values(Flight{"50", "5", " 28.84528"}, Flight{"50", "-5", " 26.09153"},
                                           Flight{"30", "-2.5", " 20.36529"}, Flight{"100", "0", " 38.7"},
                                           Flight{"0", "-4", " 0"}));

// 5 - 5 leaves zero under the root, which would then be the divisor, so the screen aborts.
TEST_F(FlipVaultScreen, EqualDistancesGoBackToTheMenuReset) {
    EXPECT_TRUE(run(item::flip_vault, "5\r5\r"));
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

// 5 - 50 is -45: the error comes from the root, not from a check of the answers.
TEST_F(FlipVaultScreen, AVerticalDistanceAboveTheHorizontalFailsAtTheSquareRoot) {
    EXPECT_EQ(failure(item::flip_vault, "5\r50\r"), ErrorCode::illegal_function_call);
}

using FallScreen = ScreenTest;

// Rows 7 to 9 stay empty between the note and the first question. The suites below read rows 12
// and 13 and so depend on this layout.
TEST_F(FallScreen, PutsTheNoteOnRowSixAndTheQuestionsFromRowTen) {
    EXPECT_FALSE(run(item::fall, "50\r-10\r0\r"));
    EXPECT_EQ(screen(), screen_of({{2, 35, "F A L L"},
                                   {6, 1, "POI = POINT VEHICLE LEFT GROUND."},
                                   {10, 1, fall_horizontal + "50"},
                                   {11, 1, fall_vertical + "-10"},
                                   {12, 1, fall_grade + "0"},
                                   {13, 1, car_speed_line(" 43.3232")},
                                   {17, 1, "TO RETURN TO MENU HIT <ENTER> ? "}}));
}

struct Fall {
    const char* horizontal;
    const char* vertical;
    const char* grade;
    const char* speed;
};

// The answers follow the order of the questions, each with its own Enter. Starting from a
// std::string matters, since + cannot join two plain character pointers.
std::string keys_of(const Fall& fall) {
    return std::string(fall.horizontal) + "\r" + fall.vertical + "\r" + fall.grade + "\r";
}

class FallSpeed : public ScreenTest, public ::testing::WithParamInterface<Fall> {};

// The expected speeds fit 2.74 * horizontal / root of (horizontal * grade - vertical). With 50,
// -10 and .02 the value under the root is 1 + 10 = 11, and 137 divided by its root gives 41.30705.
TEST_P(FallSpeed, IsShownOnRowThirteen) {
    run(item::fall, keys_of(GetParam()));
    EXPECT_EQ(row(13), car_speed_line(GetParam().speed));
}

INSTANTIATE_TEST_SUITE_P(Cases, FallSpeed,
                         ::testing::Values(Fall{"50", "-10", "0", " 43.3232"}, Fall{"50", "-10", ".02", " 41.30705"},
                                           Fall{"60", "-8", "-.05", " 73.52191"}, Fall{"40", "-5", "2", " 11.88779"},
                                           Fall{"40", "5", "2", " 12.65552"}, Fall{"20", "-17", ".02", " 13.1373"}));

class FallZeroDrop : public ScreenTest, public ::testing::WithParamInterface<Fall> {};

// The value under the root is zero in each case: 50 * 2 - 100, 50 * -.2 + 10 and 0 * 5 - 0.
TEST_P(FallZeroDrop, GoesBackToTheMenuAfterTheThreeQuestions) {
    EXPECT_TRUE(run(item::fall, keys_of(GetParam())));
    // The grade is part of that value, so the guard can decide no earlier than after this third
    // answer.
    EXPECT_EQ(row(12), fall_grade + GetParam().grade);
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FallZeroDrop,
                         ::testing::Values(Fall{"50", "100", "2", ""}, Fall{"50", "-10", "-.2", ""},
                                           Fall{"0", "0", "5", ""}));

class FallNegativeDrop : public ScreenTest, public ::testing::WithParamInterface<Fall> {};

// 40 * 2 - 100 is -20 and 50 * 0 - 5 is -5. A negative value ends in the run-time error, not in
// the quiet abort of a zero one.
TEST_P(FallNegativeDrop, FailsAtTheGuardsSquareRoot) {
    EXPECT_EQ(failure(item::fall, keys_of(GetParam())), ErrorCode::illegal_function_call);
}

INSTANTIATE_TEST_SUITE_P(Cases, FallNegativeDrop,
                         ::testing::Values(Fall{"40", "100", "2", ""}, Fall{"50", "5", "0", ""}));

}  // namespace
}  // namespace korvanex::testing
