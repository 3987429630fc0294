/*
 * Checks the main menu from the outside, by typing answers on a scripted device and comparing the
 * screens, pauses and values that follow. Some tests run the whole program from its start, while
 * those built on MenuPass run the menu loop alone with values they can inspect. In both, the
 * script running out while the program waits for a key is the expected end of a run, not a
 * failure.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "console/console.h"

namespace korvanex::testing {
namespace {

using namespace std::chrono_literals;

using MainMenu = ProgramRun;

TEST_F(MainMenu, IsDrawnWholeAndWaitsForTheAnswerBehindThePrompt) {
    EXPECT_FALSE(run().has_value());

    EXPECT_EQ(shown().text(), screen_with(menu_texts()));
    // The prompt starts in column 10 and is 51 characters long with its blanks, so the cursor
    // waits in column 61. The comparison of texts cannot show this, because trailing blanks are
    // dropped there.
    EXPECT_EQ(shown().cursor, (Position{19, 61}));
    EXPECT_TRUE(shown().cursor_visible);
}

TEST_F(MainMenu, AnswerTheLineInputRefusesIsAskedAgainBelow) {
    device.type("1,2\r");
    EXPECT_FALSE(run().has_value());

    EXPECT_EQ(shown().text(),
              screen_with(with(menu_texts(), {
                                                 {19, 61, "1,2"},
                                                 {20, 1, "?Redo from start"},
                                                 {21, 1, "       ENTER NUMBER CORRESPONDING FORMULA DESIRED? "},
                                             })));
    // The repeated prompt starts in column 1, not 10, so its 51 characters put the cursor in
    // column 52.
    EXPECT_EQ(shown().cursor, (Position{21, 52}));
}

// The menu loop run on its own, so that the values it leaves are visible.
class MenuPass : public ProgramRun, public ::testing::WithParamInterface<const char*> {
protected:
    // The console, values and record belong to the fixture, so they outlive the exception that
    // ends the run and can be checked afterwards. A menu that returns by itself fails the test.
    void run_menu() {
        try {
            device.run(main_menu(console, values, record));
            FAIL() << "the menu ended";
        } catch (const ScriptEnded&) {
        }
    }

    Console console{device};
    WorkingValues values;
    CaseRecord record;
};

using IllegalEntry = MenuPass;

TEST_P(IllegalEntry, ShowsTheMessageOnRowEightPausesAndDrawsTheMenuAgainWithEveryValueReset) {
    device.type(std::string(GetParam()) + "\r");
    run_menu();

    // Exactly one pause, since no start-up comes before the menu loop here. It is asserted, not
    // just expected, because front() on an empty list would be undefined.
    ASSERT_EQ(device.shown_in_pauses().size(), 1u);
    const Snapshot& message = device.shown_in_pauses().front();
    EXPECT_EQ(message.text(), screen_with({{8, 1, "ILLEGAL ENTRY, TRY AGAIN (1 - 12)"}}));
    EXPECT_EQ(message.cursor, (Position{9, 1}));
    EXPECT_EQ(device.pauses().front(), 450ms);
    EXPECT_EQ(shown().text(), screen_with(menu_texts()));
    EXPECT_EQ(values, WorkingValues{});
}

// The range applies to the answer before rounding: 0.9 and 12.4 would round to 1 and 12, yet both
// are refused. Words and a bare Enter are refused too.
INSTANTIATE_TEST_SUITE_P(OutsideOneToTwelve, IllegalEntry,
                         ::testing::Values("End", "eND", "ABC", "0", "13", "-1", "", "0.9", "12.4", "12.25"));

// However a screen ended, the menu loop starts its next pass from zero.
using ScreenRun = MenuPass;

TEST_P(ScreenRun, LeavesEveryValueResetForTheNextPass) {
    device.type(GetParam());
    run_menu();

    EXPECT_EQ(shown().text(), screen_with(menu_texts()));
    EXPECT_EQ(values, WorkingValues{});
}

// Three ways back to the menu: item 9 answered and its return prompt passed with Enter, a test
// skid of length 0 that ends before the accident skid is asked for, and item 5 given 7, which
// needs no further key.
INSTANTIATE_TEST_SUITE_P(Endings, ScreenRun, ::testing::Values("9\r100\r\r", "1\rY\r30\r0\r", "5\r7\r"));

struct Selection {
    // What is typed, and the number from 1 to 12 of the item it must start.
    const char* answer;
    int item;
};

// What each item shows first, at its first question.
const std::vector<Placed> first_sight = {
    {2, 29, "S P E E D    F R O M    S K I D S"},
    {2, 27, "S P E E D   F R O M   Y A W"},
    {2, 30, "F L I P   V A U L T"},
    {2, 35, "F A L L"},
    {2, 22, "C O M B I N E D    S P E E D"},
    {12, 1, "WHAT IS THE CHORD? "},
    {8, 1, "AT WHAT SPEED WAS TEST SKID MADE? "},
    {2, 24, "F I N D   D I S T A N C E"},
    {2, 28, "M.P.H.   TO   F.P.S."},
    {2, 23, "FEET PER SEC.   TO   M.P.H."},
    {1, 1, "SPEED BY ENERGY - DETERMINED BY AMOUNT OF DAMAGE"},
    {1, 1, "*** NOTE ***"},
};

class MenuSelection : public ProgramRun, public ::testing::WithParamInterface<Selection> {};

TEST_P(MenuSelection, StartsTheScreenOfTheRoundedItem) {
    device.type(std::string(GetParam().answer) + "\r");
    EXPECT_FALSE(run().has_value());

    // The whole row: the title or question in its place and nothing beside it.
    const Placed& expected = first_sight[GetParam().item - 1];
    const std::string row = std::string(static_cast<std::size_t>(expected.column - 1), ' ') + std::string(expected.text);
    EXPECT_EQ(shown().row_text(expected.row), row + std::string(80 - row.size(), ' ')) << shown().text();
    // The whole program runs here, so its start-up accounts for the one pause; a refused answer
    // would add a second.
    EXPECT_EQ(device.pauses().size(), 1u) << "no illegal-entry pause";
}

// Halves round up, also from an even number: 1.5 starts item 2 and 2.5 item 3. Blanks inside a
// number are skipped, so "1 2" is 12, and reading stops at letters that do not belong to it, as in
// "3ABC". E and D both mark an exponent, &H leads hexadecimal digits, and &O or a bare & octal
// ones, so &HC and &14 are both 12.
INSTANTIATE_TEST_SUITE_P(
    Answers, MenuSelection,
    ::testing::Values(Selection{"1", 1}, Selection{"2", 2}, Selection{"3", 3}, Selection{"4", 4},
                      Selection{"5", 5}, Selection{"6", 6}, Selection{"7", 7}, Selection{"8", 8},
                      Selection{"9", 9}, Selection{"10", 10}, Selection{"11", 11}, Selection{"12", 12},
                      Selection{"1.4", 1}, Selection{"1.5", 2}, Selection{"2.5", 3}, Selection{"11.5", 12},
                      Selection{"1 2", 12}, Selection{"3ABC", 3}, Selection{"1E1", 10}, Selection{"1D1", 10},
                      Selection{"1.2E1", 12}, Selection{"12%", 12}, Selection{"&HC", 12}, Selection{"&hc", 12},
                      Selection{"&O14", 12}, Selection{"&14", 12}, Selection{"+5", 5}));

// The device hears what each question takes before its answer is read, so a
// page can offer a number pad at the menu and a letter keyboard for Y or N.
class KindRecordingDevice : public PauseRecordingDevice {
public:
    void asking(AnswerKind kind) override { kinds.push_back(kind); }
    std::vector<AnswerKind> kinds;
};

// Three answers give four kinds: after the menu choice, the N and the drag factor .75, the
// question for the skid's length is announced before the script runs out.
TEST(QuestionKinds, AreToldForTheMenuChoiceTextAnswersAndNumbers) {
    KindRecordingDevice device;
    device.type("1\rN\r.75\r");
    EXPECT_FALSE(run_until_script_ends(device).has_value());

    EXPECT_EQ(device.kinds,
              (std::vector{AnswerKind::menu_choice, AnswerKind::text, AnswerKind::number, AnswerKind::number}));
}

}  // namespace
}  // namespace korvanex::testing
