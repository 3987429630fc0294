/*
 * Plays scripted keystrokes, with \r as Enter, into the yaw-speed item and into the curve-radius
 * steps, then compares the text screen they leave. The yaw item asks whether a radius must be
 * worked out first. Y leads through chord and middle ordinate to an offered radius, N straight to
 * an offer of 0, and the drag factor then gives the speed. Starting at item::curve_radius enters
 * that path at the chord question. After run() the tests read what the fixture holds: screen,
 * rows, cursor, values and ending. failure() serves the scripts whose arithmetic stops with an
 * error.
 */
#include <string>

#include "screen_test_support.h"
#include "screens/yaw_radius.h"

namespace korvanex::testing {
namespace {

using namespace korvanex::literals;

const std::string title = "S P E E D   F R O M   Y A W";
const std::string note = "NOTE --- IF FIGURING SPEED FROM YAW MEASURE WHEEL NEAREST C OF GRAVITY.";
const std::string radius_first = "          DO YOU NEED TO FIGURE RADIUS FIRST? (Y OR N)? ";
// Stops before the number, because the offered radius is part of the prompt; tests append it with
// its leading blank or minus sign and then the closing bracket.
const std::string radius_offer = "WHAT IS THE RADIUS (PRESS <ENTER> IF";

using YawSpeedScreen = ScreenTest;

TEST_F(YawSpeedScreen, ShowsTitleNoteAndQuestion) {
    EXPECT_FALSE(run(item::yaw_speed, ""));
    EXPECT_EQ(screen(), screen_of({{2, 27, title}, {5, 1, note}, {7, 1, radius_first}}));
}

TEST_F(YawSpeedScreen, AsksAgainBelowARefusedAnswerWithoutRedrawing) {
    // A lowercase n and a bare Enter are both refused, and each refusal puts the question two rows
    // lower, on 9 and then 11.
    EXPECT_FALSE(run(item::yaw_speed, "n\r\r"));
    EXPECT_EQ(screen(), screen_of({{2, 27, title},
                                   {5, 1, note},
                                   {7, 1, radius_first + "n"},
                                   {9, 1, radius_first},
                                   {11, 1, radius_first}}));
}

TEST_F(YawSpeedScreen, YesWorksOutTheRadiusAndOffersIt) {
    EXPECT_FALSE(run(item::yaw_speed, "Y\r100\r5\r"));
    EXPECT_EQ(screen(), screen_of({{2, 27, title},
                                   {5, 1, note},
                                   {7, 1, radius_first + "Y"},
                                   {12, 1, "WHAT IS THE CHORD? 100"},
                                   {13, 1, "WHAT IS THE MIDDLE ORDINATE? 5"},
                                   {14, 1, "THE RADIUS OF THE CURVE IS -------> 252.5"},
                                   {19, 1, radius_offer + " 252.5 )? "}}));
    // The prompt is 36 characters plus the 10 of " 252.5 )? ", so typing starts in column 47.
    EXPECT_EQ(console.cursor(), (Position{19, 47}));
}

// Enter at the offer keeps 0, and the square root of 0 × .7 makes the speed 0 without an error.
TEST_F(YawSpeedScreen, NoOffersARadiusOfZeroWhichGivesTheSpeedZero) {
    EXPECT_FALSE(run(item::yaw_speed, "N\r\r.7\r"));
    EXPECT_EQ(screen(), screen_of({{2, 27, title},
                                   {5, 1, note},
                                   {7, 1, radius_first + "N"},
                                   {12, 1, radius_offer + " 0 )? "},
                                   {13, 1, "WHAT IS THE DRAG FACTOR? .7"},
                                   {18, 1, car_speed_line(" 0")},
                                   {22, 1, "TO RETURN TO MENU HIT <ENTER> ? "}}));
}

using CurveRadiusSteps = ScreenTest;

TEST_F(CurveRadiusSteps, AskTheChordOnRowTwelve) {
    EXPECT_FALSE(run(item::curve_radius, "100\r5\r"));
    EXPECT_EQ(screen(), screen_of({{12, 1, "WHAT IS THE CHORD? 100"},
                                   {13, 1, "WHAT IS THE MIDDLE ORDINATE? 5"},
                                   {14, 1, "THE RADIUS OF THE CURVE IS -------> 252.5"},
                                   {19, 1, radius_offer + " 252.5 )? "}}));
}

// The answers are typed as text; radius is the printed form, whose first character is a blank or a
// minus sign.
struct Curve {
    const char* chord;
    const char* middle_ordinate;
    const char* radius;
};

class CurveRadius : public ScreenTest, public ::testing::WithParamInterface<Curve> {};

TEST_P(CurveRadius, IsShownAndOffered) {
    const Curve& curve = GetParam();
    run(item::curve_radius, std::string(curve.chord) + "\r" + curve.middle_ordinate + "\r");
    EXPECT_EQ(row(14), std::string("THE RADIUS OF THE CURVE IS ------->") + curve.radius);
    // The prompt ends in a blank on the screen, but row() gives the text without trailing blanks.
    EXPECT_EQ(row(19), radius_offer + curve.radius + " )?");
}

// The radius is C² / (8M) + M / 2: for 100 and 5 that is 250 + 2.5 = 252.5. A negative ordinate
// turns both terms negative, and the radius is still shown and offered.
INSTANTIATE_TEST_SUITE_P(Cases, CurveRadius,
                         ::testing::Values(Curve{"100", "5", " 252.5"}, Curve{"150", "10.5", " 273.1072"},
                                           Curve{"80", "1.5", " 534.0833"}, Curve{"100", "-5", "-252.5"}));

// An empty radius is a bare Enter at the offer.
struct RadiusAnswer {
    const char* radius;
    const char* drag_factor;
    const char* speed;
};

class YawSpeed : public ScreenTest, public ::testing::WithParamInterface<RadiusAnswer> {};

// Chord 100 and middle ordinate 5 offer the radius 252.5; the four empty
// lines before the result scroll the screen once, so it ends on row 20.
TEST_P(YawSpeed, IsShownFromTheRadiusKeptOrAnswered) {
    const RadiusAnswer& answer = GetParam();
    EXPECT_FALSE(run(item::curve_radius, std::string("100\r5\r") + answer.radius + "\r" + answer.drag_factor + "\r"));
    EXPECT_EQ(row(20), car_speed_line(answer.speed));
    EXPECT_EQ(row(24), "TO RETURN TO MENU HIT <ENTER> ?");
}

// The speeds fit 3.87 × √(radius × drag): √(252.5 × .7) = 13.2948 gives 51.45063. An answer of 0
// keeps the offered radius just as Enter does, while 300 replaces it.
INSTANTIATE_TEST_SUITE_P(Cases, YawSpeed,
                         ::testing::Values(RadiusAnswer{"", ".7", " 51.45063"}, RadiusAnswer{"", ".75", " 53.25646"},
                                           RadiusAnswer{"0", ".7", " 51.45063"},
                                           RadiusAnswer{"300", ".7", " 56.08163"},
                                           RadiusAnswer{"", "0", " 0"}));

TEST_F(CurveRadiusSteps, ARedoAtTheRadiusQuestionShowsOnlyTheQuestionMark) {
    EXPECT_FALSE(run(item::curve_radius, "100\r5\rX\r"));
    EXPECT_EQ(row(19), radius_offer + " 252.5 )? X");
    EXPECT_EQ(row(20), "?Redo from start");
    EXPECT_EQ(row(21), "?");
    // Column 3 shows that a blank follows the question mark, which row() alone would not reveal.
    EXPECT_EQ(console.cursor(), (Position{21, 3}));
}

TEST_F(CurveRadiusSteps, ARedoneRadiusAnswerStillKeepsTheOfferedRadius) {
    EXPECT_FALSE(run(item::curve_radius, "100\r5\rX\r\r.7\r"));
    EXPECT_EQ(values.radius, 252.5_r);
}

class CurveZeroAnswer : public ScreenTest, public ::testing::WithParamInterface<Curve> {};

// A zero chord does not end the steps early: the ordinate is still asked, and only then does run()
// return true. The radius field of Curve is not read here.
TEST_P(CurveZeroAnswer, AsksBothQuestionsThenGoesBackToTheMenu) {
    const Curve& curve = GetParam();
    EXPECT_TRUE(run(item::curve_radius, std::string(curve.chord) + "\r" + curve.middle_ordinate + "\r"));
    EXPECT_EQ(row(13), std::string("WHAT IS THE MIDDLE ORDINATE? ") + curve.middle_ordinate);
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveZeroAnswer,
                         ::testing::Values(Curve{"0", "5", ""}, Curve{"100", "0", ""}, Curve{"0", "0", ""}));

// A negative radius can be offered and kept; the error comes only once the drag factor is in and
// the root of -252.5 × .7 is taken.
TEST_F(CurveRadiusSteps, ANegativeRadiusKeptFailsAtTheSquareRoot) {
    EXPECT_EQ(failure(item::curve_radius, "100\r-5\r\r.7\r"), ErrorCode::illegal_function_call);
}

TEST_F(YawSpeedScreen, ANegativeRadiusAnsweredFailsAtTheSquareRoot) {
    EXPECT_EQ(failure(item::yaw_speed, "N\r-300\r.7\r"), ErrorCode::illegal_function_call);
}

// 1.31E+19 squared is about 1.716E+38. Multiplying by .125 and dividing by 5 would bring it back
// into range, so the overflow belongs to the square itself and the order of the operations
// matters.
TEST_F(CurveRadiusSteps, AChordOf131E18OverflowsWhenSquared) {
    EXPECT_EQ(failure(item::curve_radius, "1.31E+19\r5\r"), ErrorCode::overflow);
}

}  // namespace
}  // namespace korvanex::testing
