/*
 * Runs the crush damage screen on scripted keys and compares the page it leaves, the cursor, the
 * stored values and the way it ended. Enter leads from the introduction through two tables to the
 * question about the kind of collision. YES asks the factor before the weight, other answers ask
 * the weight first, and both paths meet at a speed range and a prompt that repeats the screen or
 * goes back to the menu. A script that runs out stops the screen where it waits, so a false run()
 * is the expected outcome wherever a test looks at an open question.
 */
#include <string>

#include "screen_test_support.h"
#include "screens/crush_damage.h"

namespace korvanex::testing {
namespace {

using namespace korvanex::literals;

// The two differ in their first value, 7 against 4, and share the rest. Comparing whole Colors
// values therefore also catches a change in the shared part.
constexpr Colors white_on_blue{7, false, 1};
constexpr Colors red_on_blue{4, false, 1};

// Enter at the introduction and at both tables.
const std::string to_kind_of_collision = "\r\r\r";

// Trailing blanks make no difference here, because screen_of() drops them just as the screen text
// does. The run-again tests use the same page, so they fail if anything of the result page is left
// behind.
const std::string introduction_page = screen_of({{1, 1, "SPEED BY ENERGY - DETERMINED BY AMOUNT OF DAMAGE"},
                                                 {4, 1, "AFTER DETERMINING THE AMOUNT OF 'CRUSH' BY MEASUREMENT"},
                                                 {5, 1, "HIT <ENTER> TO CALL 'VEHICLE ENERGY FACTORS'"},
                                                 {6, 1, "? "}});

const std::string weight_question = "WHAT IS THE WEIGHT OF THE VEHICLE ? ";
const std::string factor_question = "WHAT IS THE ENERGY FACTOR ? ";

// The numbers bring their own leading blank, so two blanks stand before each of them: " 9.079207"
// must be passed with its blank, or the line comes out one column short.
std::string speed_range_line(const std::string& low, const std::string& high) {
    return "THE SPEED OF THE VEHICLE IS BETWEEN " + low + "  MPH AND " + high + "  MPH.";
}

class CrushDamageScreen : public ScreenTest {
protected:
    // Both columns count from 1 and are included, so 37 to 43 checks seven cells. EXPECT_EQ goes
    // on after a mismatch, and the message tells which cells are wrong.
    void expect_colours(int row, int first_column, int last_column, Colors colours) {
        for (int column = first_column; column <= last_column; ++column) {
            EXPECT_EQ(console.cell(row, column).colors, colours) << "row " << row << ", column " << column;
        }
    }
};

TEST_F(CrushDamageScreen, OpensWithTheIntroduction) {
    EXPECT_FALSE(run(item::crush_damage, ""));
    EXPECT_EQ(screen(), introduction_page);
}

TEST_F(CrushDamageScreen, ShowsTheFactorsForAutosOver3000LbsWithMoreInRed) {
    EXPECT_FALSE(run(item::crush_damage, "\r"));
    EXPECT_EQ(screen(), screen_of({{2, 28, "VEHICLE ENERGY FACTORS"},
                                   {3, 25, "(PROBABLE ACCURACY +OR- 20%)"},
                                   {6, 22, "AUTOS WEIGHING *MORE* THAN 3000 LBS"},
                                   {8, 11, "AVERAGE DEFORMATION"},
                                   {8, 43, "FRONTAL ENERGY PER CU.FT."},
                                   {9, 17, "(INCHES)"},
                                   {9, 49, "(FT.- LBS.)"},
                                   {10, 20, "12"},
                                   {10, 52, "6000 *"},
                                   {11, 20, "24"},
                                   {11, 52, "7000 *"},
                                   {12, 20, "36"},
                                   {12, 52, "8000 *"},
                                   {15, 7, "(ENERGY FACTORS FOR AUTOS *LESS* THAN 3000 LBS ON NEXT FUNCTION"},
                                   {17, 24, "HIT <ENTER> TO CONTINUE ? "}}));
    // The prompt starts in column 24 and has 26 characters with its last blank, which puts the
    // cursor in column 50. The text comparison above ignores that blank; this check does not.
    EXPECT_EQ(console.cursor(), (Position{17, 50}));
    // The text starts in column 22, so the 15 characters before *MORE* end in column 36. The word
    // and its asterisks fill 37 to 42, and the red takes in the blank at 43.
    expect_colours(6, 1, 36, white_on_blue);
    expect_colours(6, 37, 43, red_on_blue);
    expect_colours(6, 44, 80, white_on_blue);
    expect_colours(8, 1, 80, white_on_blue);
    expect_colours(17, 1, 80, white_on_blue);
}

TEST_F(CrushDamageScreen, ShowsTheFactorsForAutosUnder3000LbsWithLessInRed) {
    EXPECT_FALSE(run(item::crush_damage, "\r\r"));
    EXPECT_EQ(screen(), screen_of({{2, 20, "AUTOS WEIGHING *LESS* THAN 3000 LBS."},
                                   {5, 11, "AVERAGE DEFORMATION"},
                                   {5, 45, "FRONTAL ENERGY PER CU. FT."},
                                   {7, 22, "12"},
                                   {7, 55, "4000 *"},
                                   {8, 22, "24"},
                                   {8, 55, "5000 *"},
                                   {9, 22, "36"},
                                   {9, 55, "6000 *"},
                                   {12, 27, "HIT <ENTER> TO CONTINUE ? "}}));
    EXPECT_EQ(console.cursor(), (Position{12, 53}));
    expect_colours(2, 1, 34, white_on_blue);
    // Starting from column 20, the same 15 characters end in column 34. Red covers *LESS* in 35 to
    // 40 and the blank in 41.
    expect_colours(2, 35, 41, red_on_blue);
    expect_colours(2, 42, 80, white_on_blue);
    expect_colours(12, 1, 80, white_on_blue);
}

TEST_F(CrushDamageScreen, TheKindOfCollisionPromptWrapsOntoRowSix) {
    // No Enter follows NO, so the screen still waits in this input and the typed letters stay
    // visible for the checks.
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "NO"));
    EXPECT_EQ(screen(), screen_of({{5, 10, "WAS COLLISION REAR OR SIDE COLLISION? "},
                                   {6, 20, "(YES) OR (NO)  ? NO"}}));
    // The 17 characters in front of the answer run from column 20 to 36. N and O take 37 and 38,
    // and the cursor waits in 39.
    EXPECT_EQ(console.cell(6, 37).character, 'N');
    EXPECT_EQ(console.cursor(), (Position{6, 39}));
}

TEST_F(CrushDamageScreen, ShowsTheSpeedRangeBelowWeightAndFactor) {
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "NO\r3000\r6000\r"));
    EXPECT_EQ(screen(), screen_of({{5, 10, weight_question + "3000"},
                                   {7, 18, factor_question + "6000"},
                                   {10, 1, speed_range_line(" 9.079207", " 13.61881")},
                                   {13, 1, "TO RUN AGAIN HIT <ENTER>"},
                                   {14, 1, "TO RETURN TO MENU, TYPE '1' ? "}}));
}

// A suite of its own, because an instantiation runs each TEST_P of the suite it names.
class CrushDamageOtherThanYes : public CrushDamageScreen, public ::testing::WithParamInterface<const char*> {};

// A wrongly accepted YES would read 3000 as the factor and then ask for the weight, which gives a
// different page.
TEST_P(CrushDamageOtherThanYes, GoesStraightToTheWeightAndAsksTheFactor) {
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + GetParam() + "\r3000\r"));
    EXPECT_EQ(screen(), screen_of({{5, 10, weight_question + "3000"}, {7, 18, factor_question}}));
}

// The match is exact: lower case, a single letter, an added character and a bare Enter count as
// not YES.
INSTANTIATE_TEST_SUITE_P(Answers, CrushDamageOtherThanYes, ::testing::Values("yes", "Y", "NO", "", "YES!"));

TEST_F(CrushDamageScreen, YesAsksTheFactorBelowTheAnswer) {
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "YES\r"));
    EXPECT_EQ(screen(), screen_of({{5, 10, "WAS COLLISION REAR OR SIDE COLLISION? "},
                                   {6, 20, "(YES) OR (NO)  ? YES"},
                                   {8, 1, "ENTER 'ENERGY FACTOR' ? "}}));
}

// The factor reduced by a quarter reaches the result: 6000 computes as 4500.
TEST_F(CrushDamageScreen, YesComputesWithTheReducedFactorWithoutAskingItAgain) {
    // The factor is typed before the weight, the reverse of the NO path.
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "YES\r6000\r3000\r"));
    EXPECT_EQ(screen(), screen_of({{5, 10, weight_question + "3000"},
                                   {10, 1, speed_range_line(" 7.862824", " 11.79424")},
                                   {13, 1, "TO RUN AGAIN HIT <ENTER>"},
                                   {14, 1, "TO RETURN TO MENU, TYPE '1' ? "}}));
    // The reduced value is what stays stored, 6000 * .75. The range is therefore the same as for a
    // typed 4500 in the table of cases below.
    EXPECT_EQ(values.energy_factor, 4500_r);
}

// The range equals the one for a factor of 1. If the 1 were put in before the reduction, it would
// shrink to .75 and the low end would be about .1015.
TEST_F(CrushDamageScreen, YesWithAZeroFactorComputesWithOne) {
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "YES\r0\r3000\r"));
    EXPECT_EQ(row(10), speed_range_line(" .1172121", " .1758181"));
}

// The weight is the divisor, so zero ends the screen as aborted instead of reaching the division.
TEST_F(CrushDamageScreen, YesWithAZeroWeightGoesBackToTheMenu) {
    EXPECT_TRUE(run(item::crush_damage, to_kind_of_collision + "YES\r6000\r0\r"));
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

// One case: both answers as typed, and both ends of the range as printed, leading blank included.
struct Factor {
    const char* weight;
    const char* answer;
    const char* low;
    const char* high;
};

class CrushDamageSpeedRange : public CrushDamageScreen, public ::testing::WithParamInterface<Factor> {};

// The expected numbers fit a speed of the square root of 64.4 * factor / weight. For 3000 and 6000
// that is the root of 128.8, about 11.34901; .8 and 1.2 times it give 9.079207 and 13.61881.
TEST_P(CrushDamageSpeedRange, IsOneFifthEitherSideOfTheSpeed) {
    run(item::crush_damage, to_kind_of_collision + "NO\r" + GetParam().weight + "\r" + GetParam().answer + "\r");
    EXPECT_EQ(row(10), speed_range_line(GetParam().low, GetParam().high));
}

// A zero factor, or none, computes with 1.
INSTANTIATE_TEST_SUITE_P(Cases, CrushDamageSpeedRange,
                         ::testing::Values(Factor{"3000", "6000", " 9.079207", " 13.61881"},
                                           Factor{"3000", "4500", " 7.862824", " 11.79424"},
                                           Factor{"2000", "3750", " 8.790904", " 13.18636"},
                                           Factor{"3000", "0", " .1172121", " .1758181"},
                                           Factor{"3000", "", " .1172121", " .1758181"}));

// The weight is tested before the factor question is printed, so the page holds the weight line
// alone. Aborting leaves that page standing; drawing the menu is left to the caller.
TEST_F(CrushDamageScreen, AZeroWeightGoesBackToTheMenuWithoutAskingTheFactor) {
    EXPECT_TRUE(run(item::crush_damage, to_kind_of_collision + "NO\r0\r"));
    EXPECT_EQ(screen(), screen_of({{5, 10, weight_question + "0"}}));
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

class CrushDamageRunAgain : public CrushDamageScreen, public ::testing::WithParamInterface<const char*> {};

// The screen repeats itself instead of returning, so run() is still false. Weight and factor must
// survive the repeat; clearing them on this path would fail the last two checks.
TEST_P(CrushDamageRunAgain, ShowsTheIntroductionAgainWithoutAReset) {
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "NO\r3000\r6000\r" + GetParam() + "\r"));
    EXPECT_EQ(screen(), introduction_page);
    EXPECT_EQ(values.vehicle_weight, 3000_r);
    EXPECT_EQ(values.energy_factor, 6000_r);
}

// 1.4 shows that the answer is compared unrounded, since rounding to a whole number would make it
// 1 and leave the screen.
INSTANTIATE_TEST_SUITE_P(AnythingButOne, CrushDamageRunAgain, ::testing::Values("2", "0", "1.5", "1.4", "", "-1"));

TEST_F(CrushDamageScreen, TheSecondPassRunsLikeTheFirst) {
    // The second Enter after 6000 answers the run-again prompt. The passes take different
    // branches, so a factor of 6000 left over from the first would show as a low end of 9.079207.
    EXPECT_FALSE(run(item::crush_damage, to_kind_of_collision + "NO\r3000\r6000\r\r" + to_kind_of_collision +
                                              "YES\r6000\r3000\r"));
    EXPECT_EQ(row(10), speed_range_line(" 7.862824", " 11.79424"));
}

// A result was shown before leaving, so the ending is after_result and not the aborted of a zero
// weight.
TEST_F(CrushDamageScreen, OneGoesBackToTheMenu) {
    EXPECT_TRUE(run(item::crush_damage, to_kind_of_collision + "NO\r3000\r6000\r1\r"));
    EXPECT_EQ(ending, ScreenEnding::after_result);
}

// Opposite signs make the value under the root negative: 64.4 * 6000 / -3000 is -128.8. The second
// call goes on with the console and values the first one left, so the screen must not count on a
// fresh start.
TEST_F(CrushDamageScreen, ANegativeSpeedSquaredFailsAtTheSquareRoot) {
    EXPECT_EQ(failure(item::crush_damage, to_kind_of_collision + "NO\r-3000\r6000\r"),
              ErrorCode::illegal_function_call);
    EXPECT_EQ(failure(item::crush_damage, to_kind_of_collision + "NO\r3000\r-6000\r"),
              ErrorCode::illegal_function_call);
}

}  // namespace
}  // namespace korvanex::testing
