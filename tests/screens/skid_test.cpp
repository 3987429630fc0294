/*
 * Runs the skid speed, drag factor and skid distance items on scripted keys and checks their
 * pages, numbers and endings. The skid speed screen can lead through a test skid, which works out
 * a drag factor, before it asks about the accident skid; the drag factor item starts at the test
 * skid and runs on into the same questions. A zero answer aborts in the test skid and the distance
 * screen, but gives a speed of 0 in the accident skid. Squares that grow too large and roots of
 * negative numbers end in run-time errors.
 */
#include <string>

#include "screen_test_support.h"
#include "screens/skid.h"

namespace korvanex::testing {
namespace {

// The text starts with a blank of its own, so placed at column 28 its first letter stands in
// column 29.
const std::string title = " S P E E D    F R O M    S K I D S";
const std::string drag_question = "DO YOU NEED DRAG FACTOR FIRST? (Y OR N) ? ";

using SkidSpeedScreen = ScreenTest;

TEST_F(SkidSpeedScreen, ClearsAndAsksOnRowFiveBelowTheTitle) {
    EXPECT_FALSE(run(item::skid_speed, ""));
    EXPECT_EQ(screen(), screen_of({{2, 28, title}, {5, 1, drag_question}}));
    // The question has 42 characters with its last blank, so the answer starts in column 43.
    EXPECT_EQ(console.cursor(), (Position{5, 43}));
}

class SkidSpeedRefusedAnswer : public ScreenTest, public ::testing::WithParamInterface<const char*> {};

// The page must equal the one before any answer: the refused text has to be gone, not just
// followed by a second question.
TEST_P(SkidSpeedRefusedAnswer, RedrawsTheWholeScreen) {
    EXPECT_FALSE(run(item::skid_speed, std::string(GetParam()) + "\r"));
    EXPECT_EQ(screen(), screen_of({{2, 28, title}, {5, 1, drag_question}}));
    EXPECT_EQ(console.cursor(), (Position{5, 43}));
}

// Case and length both count, so a longer answer that begins with Y is refused as well.
INSTANTIATE_TEST_SUITE_P(AnythingButExactlyYOrN, SkidSpeedRefusedAnswer,
                         ::testing::Values("y", "n", "YES", "NO", "", "Y N"));

TEST_F(SkidSpeedScreen, YesShowsTheTestSkidDragFactorAndAsksForTheDragFactorAgain) {
    // The small y is refused and leaves no trace on the page; the Y after it is accepted. 30 and
    // 40 give 900 / (30 * 40) = .75, which is shown but not carried over: the next question still
    // asks for the factor.
    EXPECT_FALSE(run(item::skid_speed, "y\rY\r30\r40\r"));
    EXPECT_EQ(screen(), screen_of({{2, 28, title},
                                   {5, 1, drag_question + "Y"},
                                   {6, 1, "AT WHAT SPEED WAS TEST SKID MADE? 30"},
                                   {7, 1, "WHAT WAS LENGTH OF TEST SKID? 40"},
                                   {8, 1, "THE DRAG FACTOR IS -----> .75"},
                                   {13, 1, "WHAT WAS THE DRAG FACTOR? "}}));
}

// Four empty rows stand above the drag factor question, 6 to 9 here and 9 to 12 after a test skid,
// so its row depends on the path taken.
TEST_F(SkidSpeedScreen, NoGoesStraightToTheAccidentSkidAndTheCarSpeed) {
    EXPECT_FALSE(run(item::skid_speed, "N\r.75\r100\r"));
    EXPECT_EQ(screen(), screen_of({{2, 28, title},
                                   {5, 1, drag_question + "N"},
                                   {10, 1, "WHAT WAS THE DRAG FACTOR? .75"},
                                   {11, 1, "WHAT WAS THE LENGTH OF THE ACCIDENT SKID? 100"},
                                   {12, 1, car_speed_line(" 47.6314")},
                                   {16, 1, return_prompt}}));
}

TEST_F(SkidSpeedScreen, EnterAtTheReturnPromptEndsTheScreen) {
    EXPECT_TRUE(run(item::skid_speed, "N\r.75\r100\r\r"));
    EXPECT_EQ(ending, ScreenEnding::after_result);
}

struct AccidentSkid {
    const char* drag_factor;
    const char* length;
    const char* speed;
};

class AccidentSkidSpeed : public ScreenTest, public ::testing::WithParamInterface<AccidentSkid> {};

// The expected speeds fit 5.5 times the root of drag factor * length. .75 * 100 is 75, whose root
// 8.660254 gives 47.6314. Two negative answers cancel out, so -.7 and -100 count as 70.
TEST_P(AccidentSkidSpeed, ShowsTheCarSpeed) {
    const AccidentSkid& skid = GetParam();
    run(item::skid_speed, std::string("N\r") + skid.drag_factor + "\r" + skid.length + "\r");
    EXPECT_EQ(row(12), car_speed_line(skid.speed));
}

// A zero answer has no guard here: the product is zero and so is the speed.
INSTANTIATE_TEST_SUITE_P(Cases, AccidentSkidSpeed,
                         ::testing::Values(AccidentSkid{".75", "100", " 47.6314"},
                                           AccidentSkid{".67", "120", " 49.31633"},
                                           AccidentSkid{".7", "0", " 0"},
                                           AccidentSkid{"0", "100", " 0"}, AccidentSkid{".5", "38", " 23.97395"},
                                           AccidentSkid{"-.7", "-100", " 46.0163"}));

// One negative answer leaves -70 under the root. Nothing checks the sign earlier, so the root
// raises the error.
TEST_F(SkidSpeedScreen, ANegativeProductFailsAtTheSquareRoot) {
    EXPECT_EQ(failure(item::skid_speed, "N\r-.7\r100\r"), ErrorCode::illegal_function_call);
}

using TestSkidSteps = ScreenTest;

// This item starts where the fixture leaves the cursor, on row 8. The page therefore sits two rows
// lower than the same steps reached through Y on the skid speed screen.
TEST_F(TestSkidSteps, StartOnRowEightAndRunIntoTheAccidentSkid) {
    EXPECT_FALSE(run(item::drag_factor, "30\r40\r.75\r100\r"));
    EXPECT_EQ(screen(), screen_of({{8, 1, "AT WHAT SPEED WAS TEST SKID MADE? 30"},
                                   {9, 1, "WHAT WAS LENGTH OF TEST SKID? 40"},
                                   {10, 1, "THE DRAG FACTOR IS -----> .75"},
                                   {15, 1, "WHAT WAS THE DRAG FACTOR? .75"},
                                   {16, 1, "WHAT WAS THE LENGTH OF THE ACCIDENT SKID? 100"},
                                   {17, 1, car_speed_line(" 47.6314")},
                                   {21, 1, return_prompt}}));
}

struct TestSkid {
    const char* speed;
    const char* length;
    const char* drag_factor;
};

class TestSkidDragFactor : public ScreenTest, public ::testing::WithParamInterface<TestSkid> {};

// The expected factors fit speed * speed / (30 * length): 400 / 720 gives .5555556. Squaring
// removes the sign of the speed, but a negative length carries through to -.75, with the minus in
// place of the leading blank.
TEST_P(TestSkidDragFactor, IsShownBehindTheArrow) {
    const TestSkid& skid = GetParam();
    run(item::drag_factor, std::string(skid.speed) + "\r" + skid.length + "\r");
    EXPECT_EQ(row(10), std::string("THE DRAG FACTOR IS ----->") + skid.drag_factor);
}

// 1.3E+19 is the case just inside the range: its square 1.69E+38 still fits, and divided by 1200
// it prints as 1.408333E+35.
INSTANTIATE_TEST_SUITE_P(Cases, TestSkidDragFactor,
                         ::testing::Values(TestSkid{"30", "40", " .75"}, TestSkid{"20", "25", " .5333334"}, TestSkid{"20", "24", " .5555556"},
                                           TestSkid{"-30", "40", " .75"}, TestSkid{"30", "-40", "-.75"},
                                           TestSkid{"1.3E+19", "40", " 1.408333E+35"}));

class TestSkidZeroAnswer : public ScreenTest, public ::testing::WithParamInterface<TestSkid> {};

// Even a speed of 0 is followed by the length question, so the zero test comes after both answers.
// Nothing is printed below row 9.
TEST_P(TestSkidZeroAnswer, AsksBothQuestionsThenGoesBackToTheMenu) {
    const TestSkid& skid = GetParam();
    EXPECT_TRUE(run(item::drag_factor, std::string(skid.speed) + "\r" + skid.length + "\r"));
    EXPECT_EQ(screen(), screen_of({{8, 1, std::string("AT WHAT SPEED WAS TEST SKID MADE? ") + skid.speed},
                                   {9, 1, std::string("WHAT WAS LENGTH OF TEST SKID? ") + skid.length}}));
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

INSTANTIATE_TEST_SUITE_P(Cases, TestSkidZeroAnswer,
                         ::testing::Values(TestSkid{"30", "0", ""}, TestSkid{"0", "40", ""},
                                           TestSkid{"0", "0", ""}));

// The square, 1.7161E+38, no longer fits where 1.69E+38 did, so the largest number lies between
// the two. An IEEE float reaches about 3.4E+38 and would let this pass. The negative speed
// overflows too, as its square is the same.
TEST_F(TestSkidSteps, ATestSpeedOf131E18OverflowsWhenSquared) {
    EXPECT_EQ(failure(item::drag_factor, "1.31E+19\r40\r"), ErrorCode::overflow);
    EXPECT_EQ(failure(item::drag_factor, "-1.31E+19\r40\r"), ErrorCode::overflow);
}

const std::string distance_title = "F I N D   D I S T A N C E";

using SkidDistanceScreen = ScreenTest;

// 900 / (30 * .75) gives the 40 feet on row 8.
TEST_F(SkidDistanceScreen, PutsTheTitleOnRowTwoAndTheResultBelowTheQuestions) {
    EXPECT_FALSE(run(item::skid_distance, ".75\r30\r"));
    EXPECT_EQ(screen(), screen_of({{2, 24, distance_title},
                                   {6, 1, "WHAT IS THE DRAG FACTOR? .75"},
                                   {7, 1, "WHAT IS THE SPEED? 30"},
                                   {8, 1, "THE DISTANCE IS -----> 40 FEET."},
                                   {12, 1, return_prompt}}));
}

struct Skid {
    const char* drag_factor;
    const char* speed;
    const char* distance;
};

class SkidDistance : public ScreenTest, public ::testing::WithParamInterface<Skid> {};

// The expected distances fit speed * speed / (30 * drag factor): 45 and .7 give 2025 / 21 =
// 96.42857. A negative drag factor is not refused and shows as a negative distance.
TEST_P(SkidDistance, IsShownInFeet) {
    const Skid& skid = GetParam();
    run(item::skid_distance, std::string(skid.drag_factor) + "\r" + skid.speed + "\r");
    EXPECT_EQ(row(8), std::string("THE DISTANCE IS ----->") + skid.distance + " FEET.");
}

INSTANTIATE_TEST_SUITE_P(Cases, SkidDistance,
                         ::testing::Values(Skid{".75", "30", " 40"}, Skid{".7", "45", " 96.42857"},
                                           Skid{".8", "55.5", " 128.3438"}, Skid{".55", "23", " 32.06061"}, Skid{"-.75", "30", "-40"}));

class SkidDistanceZeroAnswer : public ScreenTest, public ::testing::WithParamInterface<Skid> {};

// Row 7 shows that the speed is asked even after a drag factor of 0. A speed of 0 aborts as well,
// although it would not divide by zero.
TEST_P(SkidDistanceZeroAnswer, AsksBothQuestionsThenGoesBackToTheMenu) {
    const Skid& skid = GetParam();
    EXPECT_TRUE(run(item::skid_distance, std::string(skid.drag_factor) + "\r" + skid.speed + "\r"));
    EXPECT_EQ(row(7), std::string("WHAT IS THE SPEED? ") + skid.speed);
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkidDistanceZeroAnswer,
                         ::testing::Values(Skid{"0", "30", ""}, Skid{".75", "0", ""}));

// The square is formed before the division. The final distance, 1.7161E+38 / 22.5, would fit, so
// reordering the computation could make this error disappear.
TEST_F(SkidDistanceScreen, ASpeedOf131E18OverflowsWhenSquared) {
    EXPECT_EQ(failure(item::skid_distance, ".75\r1.31E+19\r"), ErrorCode::overflow);
}

}  // namespace
}  // namespace korvanex::testing
