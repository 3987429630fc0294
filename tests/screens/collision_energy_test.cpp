/*
 * Drives the collision energy screen with typed answers and compares what it draws, stores and
 * returns. A Collision holds the answers of a complete run, and keys_of turns them into keys, so
 * each case names only what differs from the default. In these tests `run` gives false when the
 * keys run out at a waiting prompt and true once the screen has gone back to the menu; `ending`
 * then tells a finished result from an early exit. Layout is checked page by page, and the speeds
 * through a table of cases that reads row 6 alone.
 */
#include <string>

#include "screen_test_support.h"
#include "screens/collision_energy.h"

namespace korvanex::testing {
namespace {

using namespace korvanex::literals;

const std::string weight_1_question = "WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)? ";
const std::string weight_2_question = "WHAT IS THE WEIGHT OF VEH.#2? ";
const std::string sideways_question = "ENTER DISTANCE (IN FT.) #2 MOVED SIDEWAYS BY #1? ";
// The incline prompt takes two rows: this line, then incline_question, where the answer is typed.
const std::string incline_line = "ENTER HEIGHT OF INCLINE TAKEN BY #1 AFTER COLLISION";
const std::string incline_question = "ENTER 0 IF NONE? ";

// The answers of one run, in the order they are asked.
struct Collision {
    const char* weight_1 = "3000";
    const char* weight_2 = "2000";
    const char* drag_factor = "0.7";
    // In the order asked, round the vehicle: left front, right front, right rear, left rear.
    const char* skids[4] = {"50", "50", "40", "40"};
    const char* sideways = "10";
    const char* incline = "0";
    // Begins with the blank that a positive number shows in place of a minus sign. The value fits
    // 5.5 * sqrt(energy / weight of #1), with 30 % of the weight on each front wheel and 20 % on
    // each rear one: 63000 + 33600 from the skids and 14000 from the push make 110600, and 5.5 *
    // sqrt(110600 / 3000) is 33.39486.
    const char* speed = " 33.39486";
};

std::string keys_of(const Collision& run) {
    // The leading ENTER dismisses the opening note. No key is added for the prompt after the
    // result, so the run stops with the speed still on the screen.
    std::string keys = std::string("\r") + run.weight_1 + "\r" + run.weight_2 + "\r" + run.drag_factor + "\r";
    for (const char* skid : run.skids) keys += std::string(skid) + "\r";
    return keys + run.sideways + "\r" + run.incline + "\r";
}

std::string speed_line(const std::string& speed) { return "THE SPEED OF THE SUSPECT VEH. (#1) IS " + speed + " MPH."; }

using CollisionEnergyScreen = ScreenTest;

TEST_F(CollisionEnergyScreen, OpensWithTheNoteWrappedAfterEdu) {
    EXPECT_FALSE(run(item::collision_energy, ""));
    EXPECT_EQ(screen(), screen_of({{1, 1, "*** NOTE ***"},
                                   {2, 1, "THE ESTIMATES CALCULATED IN THIS FORMULA MAY VARY ALOT.  USE THIS ONE FOR EDU-"},
                                   {3, 1, "CATED GUESSES IF THERE IS NO OTHER METHOD AVAILABLE."},
                                   {4, 1, "PRESS <ENTER> TO CONTINUE...? "}}));
}

TEST_F(CollisionEnergyScreen, AsksTheWeightsAndTheDragFactorOnAPageOfTheirOwn) {
    // Whatever is typed at the note is ignored, and the note is gone from the page that follows.
    EXPECT_FALSE(run(item::collision_energy, "any text\r3000\r2000\r"));
    EXPECT_EQ(screen(), screen_of({{1, 1, weight_1_question + "3000"},
                                   {2, 1, weight_2_question + "2000"},
                                   {3, 1, "WHAT IS THE DRAG FACTOR? "}}));
}

TEST_F(CollisionEnergyScreen, AsksTheSkidsRoundTheVehicle) {
    // The last skid has no ENTER, so the page is still up to be compared, and only the three
    // entered skids are checked in `values`. Four different numbers would reveal a swapped wheel.
    EXPECT_FALSE(run(item::collision_energy, "\r3000\r2000\r.7\r50\r51\r40\r41"));
    EXPECT_EQ(screen(), screen_of({{1, 1, "ENTER THE SKID DISTANCES OF VEH.#1 (IN FT.) FOR:"},
                                   {3, 1, "LEFT FRONT? 50"},
                                   {4, 1, "RIGHT FRONT? 51"},
                                   {5, 1, "RIGHT REAR? 40"},
                                   {6, 1, "LEFT REAR? 41"}}));
    EXPECT_EQ(values.left_front_skid, 50_r);
    EXPECT_EQ(values.right_front_skid, 51_r);
    EXPECT_EQ(values.right_rear_skid, 40_r);
}

TEST_F(CollisionEnergyScreen, ShowsTheSpeedBelowThePushAndTheClimb) {
    EXPECT_FALSE(run(item::collision_energy, keys_of(Collision{})));
    EXPECT_EQ(screen(), screen_of({{1, 1, sideways_question + "10"},
                                   {2, 1, incline_line},
                                   {3, 1, incline_question + "0"},
                                   {6, 1, speed_line(" 33.39486")},
                                   {8, 1, "HIT <ENTER> TO RETURN TO MENU"},
                                   {9, 1, "? "}}));
}

TEST_F(CollisionEnergyScreen, EnterAtTheLastPromptGoesBackToTheMenu) {
    // The extra ENTER answers the prompt on row 9.
    EXPECT_TRUE(run(item::collision_energy, keys_of(Collision{}) + "\r"));
    EXPECT_EQ(ending, ScreenEnding::after_result);
}

Collision with_incline(const char* incline, const char* speed) { return {.incline = incline, .speed = speed}; }

Collision climb_only() {
    // With no skids and no push only the climb counts, and the weight cancels out: 5.5 * sqrt(10)
    // is 17.39253.
    return {.skids = {"0", "0", "0", "0"}, .sideways = "0", .incline = "10", .speed = " 17.39253"};
}

// The skids and the push keep their distances but add nothing at drag factor 0, so the speed is 0
// as long as the incline is too low to count.
Collision no_drag(const char* incline) { return {.drag_factor = "0", .incline = incline, .speed = " 0"}; }

// (skid times drag factor) times wheel load; the other grouping shows 11.43154.
Collision one_skid() {
    return {.drag_factor = ".6", .skids = {"24", "0", "0", "0"}, .sideways = "0", .speed = " 11.43153"};
}

Collision all_enter() {
    // ENTER alone counts as 0. The weights keep their defaults, because an empty weight would end
    // the screen before any speed is shown.
    return {.drag_factor = "", .skids = {"", "", "", ""}, .sideways = "", .incline = "", .speed = " 0"};
}

class CollisionEnergySpeed : public ScreenTest, public ::testing::WithParamInterface<Collision> {};

TEST_P(CollisionEnergySpeed, IsShownOnRowSix) {
    // The return value is left unchecked, since these cases are about the speed line only.
    run(item::collision_energy, keys_of(GetParam()));
    EXPECT_EQ(row(6), speed_line(GetParam().speed));
}

// An incline below 3 feet counts as none; 3 adds 3 times the weight.
INSTANTIATE_TEST_SUITE_P(Cases, CollisionEnergySpeed,
                         ::testing::Values(Collision{}, with_incline("2.9", " 33.39486"),
                                           with_incline("-5", " 33.39486"), with_incline("3", " 34.72703"),
                                           climb_only(), one_skid(), no_drag("2"), all_enter()));

class CollisionEnergyZeroWeight : public ScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CollisionEnergyZeroWeight, GoesBackToTheMenuRightAfterItsQuestion) {
    // The first ENTER passes the note. The parameter then ends at the zero weight, so the screen
    // must return without asking for another key.
    EXPECT_TRUE(run(item::collision_energy, std::string("\r") + GetParam()));
    EXPECT_EQ(ending, ScreenEnding::aborted);
}

// Vehicle 2's weight is not asked after a zero weight of vehicle 1.
INSTANTIATE_TEST_SUITE_P(Cases, CollisionEnergyZeroWeight, ::testing::Values("0\r", "\r", "3000\r0\r"));

TEST_F(CollisionEnergyScreen, AZeroWeightOfVehicleTwoEndsTheScreenEvenWithoutAPush) {
    EXPECT_TRUE(run(item::collision_energy, "\r3000\r0\r"));
    // The drag factor question is missing from row 3, which shows that the screen ended right at
    // the second weight.
    EXPECT_EQ(screen(), screen_of({{1, 1, weight_1_question + "3000"}, {2, 1, weight_2_question + "0"}}));
}

TEST_F(CollisionEnergyScreen, ANegativeTotalFailsAtTheSquareRoot) {
    Collision negative_drag;
    // Turns the skid and push terms negative, and with the default incline of 0 nothing makes up
    // for them, so the root is taken of a negative number.
    negative_drag.drag_factor = "-.7";
    EXPECT_EQ(failure(item::collision_energy, keys_of(negative_drag)), ErrorCode::illegal_function_call);
}

}  // namespace
}  // namespace korvanex::testing
