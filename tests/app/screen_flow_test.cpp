/*
 * Calls the steps that screens have in common one at a time, without the menu, and checks what
 * they leave on the console and in the values. Tests place the cursor first, because the prompts
 * are laid out from where it stands, and type their answers before the call, because the call
 * itself reads them. Values are set to something other than zero where a reset is to be proved.
 */
#include "app/screen_flow.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app_test_support.h"
#include "console/console.h"

namespace korvanex::testing {
namespace {

using namespace literals;

class ScreenFlow : public ProgramRun {
protected:
    Console console{device};
    WorkingValues values;
};

struct TitleCase {
    int item;
    Placed title;
};

class ScreenTitle : public ScreenFlow, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ScreenTitle, StandsOnRowTwoAndEndsTheLine) {
    // Starting on row 8 shows that the title goes to its own row and not to wherever the cursor
    // happens to be.
    console.locate(8, 1);

    show_title(console, GetParam().item);

    EXPECT_EQ(Snapshot::of(console).text(), screen_with({GetParam().title}));
    // The cursor at the start of row 3 proves that the line was ended, which the text alone cannot
    // show.
    EXPECT_EQ(console.cursor(), (Position{3, 1}));
}

INSTANTIATE_TEST_SUITE_P(Items, ScreenTitle,
                         ::testing::Values(TitleCase{1, {2, 29, "S P E E D    F R O M    S K I D S"}},
                                           TitleCase{2, {2, 27, "S P E E D   F R O M   Y A W"}},
                                           TitleCase{3, {2, 30, "F L I P   V A U L T"}},
                                           TitleCase{4, {2, 35, "F A L L"}},
                                           TitleCase{5, {2, 22, "C O M B I N E D    S P E E D"}},
                                           TitleCase{8, {2, 24, "F I N D   D I S T A N C E"}},
                                           TitleCase{9, {2, 28, "M.P.H.   TO   F.P.S."}},
                                           TitleCase{10, {2, 23, "FEET PER SEC.   TO   M.P.H."}}));

// The other eight items have a title; asking for one of these four must throw instead of printing
// something else.
TEST_F(ScreenFlow, ItemsWithoutATitleLineAreRefused) {
    for (const int item : {6, 7, 11, 12}) EXPECT_THROW(show_title(console, item), std::invalid_argument) << item;
}

TEST_F(ScreenFlow, CarSpeedLineIsFollowedByThreeEmptyRowsAndTheReturnPrompt) {
    console.locate(7, 1);
    values.speed = 47.6314_r;
    // Typed beforehand, this Enter answers the return prompt; without it the script would run out
    // inside the call.
    device.type("\r");

    [[maybe_unused]] const BackToMenu ended = show_car_speed(console, values);

    ASSERT_FALSE(device.snapshots().empty());
    // The last picture presented is the one in which the prompt waits for its key, before Enter
    // moves the cursor on.
    const Snapshot& waiting = device.snapshots().back();
    EXPECT_EQ(waiting.text(), screen_with({
                                  {7, 1, "THE SPEED OF THE CAR WAS ---------> 47.6314 M.P.H."},
                                  {11, 1, "TO RETURN TO MENU HIT <ENTER> ? "},
                              }));
    // The prompt is 32 characters long with its trailing blank, so the answer begins in column 33.
    EXPECT_EQ(waiting.cursor, (Position{11, 33}));
    EXPECT_EQ(values, WorkingValues{});
}

class ReturnPrompt : public ScreenFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReturnPrompt, AnyNumberContinuesAsEnterDoesAndResetsEveryValue) {
    console.locate(10, 1);
    // A number and a text are both filled in, so a reset that missed either kind would be noticed.
    values.speed = 147_r;
    values.menu_text = "9";
    device.type(GetParam());

    [[maybe_unused]] const BackToMenu ended = return_to_menu_prompt(console, values);

    // No key may be left over, which shows that each answer was taken whole at the first asking.
    EXPECT_TRUE(device.script_done());
    EXPECT_EQ(values, WorkingValues{});
    // From row 10 three rows stay empty, the prompt stands on row 13, and ending the answer's line
    // leads to row 14.
    EXPECT_EQ(console.cursor(), (Position{14, 1}));
}

INSTANTIATE_TEST_SUITE_P(Answers, ReturnPrompt, ::testing::Values("\r", "5\r", "  -2.5E3 \r"));

TEST_F(ScreenFlow, ReturnPromptAsksAgainUntilTheAnswerIsANumber) {
    console.locate(10, 1);
    // END is refused as a number, and the second Enter is then the empty answer that is accepted.
    // The second prompt follows directly below the redo message, without the three empty rows
    // again.
    device.type("END\r\r");

    [[maybe_unused]] const BackToMenu ended = return_to_menu_prompt(console, values);

    EXPECT_EQ(Snapshot::of(console).text(), screen_with({
                                                {13, 1, "TO RETURN TO MENU HIT <ENTER> ? END"},
                                                {14, 1, "?Redo from start"},
                                                {15, 1, "TO RETURN TO MENU HIT <ENTER> ?"},
                                            }));
}

TEST_F(ScreenFlow, AbortResetsEveryValueWithoutTouchingTheScreen) {
    console.print_text("ANSWER", end_line);
    values.chord = 30_r;
    values.yes_no_answer = "Y";

    [[maybe_unused]] const BackToMenu ended = abort_to_menu(values);

    EXPECT_EQ(values, WorkingValues{});
    EXPECT_EQ(Snapshot::of(console).text(), screen_with({{1, 1, "ANSWER"}}));
    // No picture was presented during the call, so the abort neither waited for a key nor
    // refreshed the display.
    EXPECT_TRUE(device.snapshots().empty());
}

}  // namespace
}  // namespace korvanex::testing
