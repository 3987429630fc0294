/*
 * Checks the steps that close a screen: the speed line, the return prompt, the abort and the timed
 * delay. Keys are typed before a step runs, because the scripted device answers from what it
 * already holds. Expected screens are written as placed texts; the cursor, snapshots, pauses and
 * leftover keys show what the text cannot.
 */
#include "screens/flow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "screen_test_support.h"

namespace korvanex::testing {
namespace {

using namespace std::chrono_literals;
using namespace literals;

using ScreenFlow = ScreenTest;

TEST_F(ScreenFlow, CarSpeedLineIsFollowedByThreeEmptyRowsAndTheReturnPrompt) {
    console.locate(7, 1);
    values.speed = 47.6314_r;
    device.type("\r");

    EXPECT_EQ(device.run(show_car_speed(console, values, record)), ScreenEnding::after_result);

    ASSERT_FALSE(device.snapshots().empty());
    const Snapshot& waiting = device.snapshots().back();
    EXPECT_EQ(waiting.text(), screen_of({
                                  {7, 1, "THE SPEED OF THE CAR WAS ---------> 47.6314 M.P.H."},
                                  {11, 1, "TO RETURN TO MENU HIT <ENTER> ? "},
                              }));
    // The prompt is 32 characters long with its closing blank, so the cursor waits in column 33.
    // The text comparison strips that blank and could not show it.
    EXPECT_EQ(waiting.cursor, (Position{11, 33}));
}

class ReturnPrompt : public ScreenFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReturnPrompt, AnyNumberContinuesAsEnterDoes) {
    console.locate(10, 1);
    device.type(GetParam());

    EXPECT_EQ(device.run(return_to_menu_prompt(console, values, record)), ScreenEnding::after_result);

    EXPECT_TRUE(device.script_done());
    // From row 10, three empty rows put the prompt on row 13, and the accepted answer moves the
    // cursor to row 14.
    EXPECT_EQ(console.cursor(), (Position{14, 1}));
}

INSTANTIATE_TEST_SUITE_P(Answers, ReturnPrompt, ::testing::Values("\r", "5\r", "  -2.5E3 \r"));

TEST_F(ScreenFlow, ReturnPromptAsksAgainUntilTheAnswerIsANumber) {
    console.locate(10, 1);
    // END is refused as no number; the second carriage return is an empty answer, which is
    // accepted.
    device.type("END\r\r");

    EXPECT_EQ(device.run(return_to_menu_prompt(console, values, record)), ScreenEnding::after_result);

    EXPECT_EQ(Snapshot::of(console).text(), screen_of({
                                                {13, 1, "TO RETURN TO MENU HIT <ENTER> ? END"},
                                                {14, 1, "?Redo from start"},
                                                {15, 1, "TO RETURN TO MENU HIT <ENTER> ?"},
                                            }));
}

TEST_F(ScreenFlow, AbortLeavesTheScreenAsItIs) {
    console.print_text("ANSWER", Then::end_line);

    EXPECT_EQ(abort_to_menu(), ScreenEnding::aborted);

    EXPECT_EQ(Snapshot::of(console).text(), screen_of({{8, 1, "ANSWER"}}));
    EXPECT_TRUE(device.snapshots().empty());
}

TEST_F(ScreenFlow, DelayCountShowsTheScreenThenSleepsHalfAMillisecondPerCountWithoutTakingTypedKeys) {
    device.type("7");
    console.print_text("SHOWN FIRST", Then::end_line);

    device.run(delay_count(console, values, 900));

    // 900 counts at half a millisecond make 450 ms, slept in one pause.
    EXPECT_EQ(device.pauses(), (std::vector<std::chrono::microseconds>{450ms}));
    ASSERT_FALSE(device.snapshots().empty());
    EXPECT_EQ(device.snapshots().back().row_text(8).substr(0, 11), "SHOWN FIRST");
    EXPECT_FALSE(device.script_done());
    // The counter ends one past the count, as a counting loop leaves it.
    EXPECT_EQ(values.delay_counter, 901_r);
}

}  // namespace
}  // namespace korvanex::testing
