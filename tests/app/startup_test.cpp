/*
 * Runs the whole program against a scripted keyboard and screen and checks what is on the screen
 * from the title to the exit. Each test queues its keys or its break on the device first and then
 * calls run(), since the program takes its input during that call. shown() gives the screen
 * afterwards, while shown_in_pauses() keeps the screens of the pauses, so the title can still be
 * checked once it has been cleared. run() gives an exit status, or no value when the script holds
 * no keys to finish with.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app_test_support.h"
#include "console/console.h"

namespace korvanex::testing {
namespace {

using namespace std::chrono_literals;
using namespace literals;

constexpr Colors white_on_black{7, false, 0};
constexpr Colors white_on_blue{7, false, 1};

const std::vector<Placed> title_texts = {
    {4, 33, "KORVANEX"},
    {5, 35, "Ver. 2.0"},
    {6, 38, "by"},
    {8, 34, "Accident Reconstruction"},
    {9, 33, "Traffic Investigation Unit"},
    {20, 1, "Speed, drag factor, skid distance and curve radius from scene measurements."},
    {21, 1, "Check every result by hand before it goes into a report."},
};

// Both ends of a text count as inside it: "by" at column 38 has two characters, so last is 39.
// Blanks within a text count too, so the gap in "Ver. 2.0" needs the text colours.
bool in_title_text(int row, int column) {
    for (const Placed& text : title_texts) {
        const int last = text.column + static_cast<int>(text.text.size()) - 1;
        if (row == text.row && column >= text.column && column <= last) return true;
    }
    return false;
}

// Compares character and colours together, so a blank cell left in the black of the title fails as
// well.
bool every_cell_blank_on_blue(const Snapshot& snapshot) {
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            if (snapshot.cell(row, column) != Cell{' ', white_on_blue}) return false;
        }
    }
    return true;
}

using StartUp = ProgramRun;

TEST_F(StartUp, TitleIsDrawnOnTheStartUpScreenThenPausesForFiveThousandCounts) {
    EXPECT_FALSE(run().has_value());

    ASSERT_FALSE(device.shown_in_pauses().empty());
    const Snapshot& title = device.shown_in_pauses().front();
    EXPECT_EQ(title.text(), screen_with(title_texts));
    EXPECT_EQ(title.border, 1);
    EXPECT_FALSE(title.cursor_visible);
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            const Colors expected = in_title_text(row, column) ? white_on_blue : white_on_black;
            ASSERT_EQ(title.cell(row, column).colors, expected) << "row " << row << ", column " << column;
        }
    }
    // 5000 counts in 2500 ms make half a millisecond for each count.
    EXPECT_EQ(device.pauses().front(), 2500ms);
}

TEST_F(StartUp, FirstClearAfterTheTitleTurnsTheWholeScreenBlue) {
    device.type("END\r");
    EXPECT_EQ(run(), exit_normal);

    EXPECT_TRUE(every_cell_blank_on_blue(shown()));
    EXPECT_EQ(shown().border, 1);
}

struct Ending {
    const char* name;
    void (*script)(ScriptedDevice&);
};

class EndAnswer : public ProgramRun, public ::testing::WithParamInterface<Ending> {};

// The answer is echoed while it is typed, so an empty screen also shows that the program clears it
// again before it ends.
TEST_P(EndAnswer, EndsWithStatusZeroOnAnEmptyBlueScreenWithTheCursorOnRowTwo) {
    GetParam().script(device);

    EXPECT_EQ(run(), exit_normal);
    EXPECT_TRUE(every_cell_blank_on_blue(shown()));
    EXPECT_EQ(shown().cursor, (Position{2, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    MenuAnswers, EndAnswer,
    ::testing::Values(Ending{"Capitals", [](ScriptedDevice& d) { d.type("END\r"); }},
                      Ending{"LowerCase", [](ScriptedDevice& d) { d.type("end\r"); }},
                      Ending{"BlanksAround", [](ScriptedDevice& d) { d.type("   END  \r"); }},
                      Ending{"Quoted", [](ScriptedDevice& d) { d.type("\"END\"\r"); }},
                      Ending{"SoftKeyTypedDuringTheTitle", [](ScriptedDevice& d) { d.press(ExtendedKey::f10); }},
                      Ending{"SoftKeyAfterManyPasses",
                             [](ScriptedDevice& d) {
                                 // Twenty answers of 0 lead back to the menu each time; the soft
                                 // key must still end the program after them.
                                 for (int pass = 0; pass < 20; ++pass) d.type("0\r");
                                 d.press(ExtendedKey::f10);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramRun, BreakDuringTheTitleEndsTheRunAtTheMenuPrompt) {
    // Has to be set before run(), so that the first pause, the one of the title, meets the break.
    device.break_in_next_pause();

    EXPECT_EQ(run(), exit_normal);
    EXPECT_EQ(shown().text(), screen_with(with(menu_texts(), {{20, 1, "*Break*"}})));
    EXPECT_EQ(shown().cursor, (Position{21, 1}));
}

TEST_F(ProgramRun, OverflowInTheMenuAnswerIsReportedAndEndsWithStatusOne) {
    device.type("1E39\r");

    EXPECT_EQ(run(), exit_fatal_error);
    // substr counts from 0, so this looks at columns 59 to 65 of the prompt row.
    EXPECT_EQ(shown().row_text(19).substr(58, 7), "? 1E39 ");
    // The report has 29 characters; the five blanks behind it make sure that no menu text is left
    // next to it.
    EXPECT_EQ(shown().row_text(21).substr(0, 34), "Overflow at address 0006:0001     ");
    EXPECT_EQ(shown().row_text(22), std::string(80, ' '));
    EXPECT_EQ(shown().cursor, (Position{23, 1}));
}

TEST_F(ProgramRun, FatalErrorInAScreenLeavesOneEmptyRowAroundTheReport) {
    device.type("1\rN\r-0.7\r100\r");

    EXPECT_EQ(run(), exit_fatal_error);
    const Position end = shown().cursor;
    // The checks below reach back four rows from the cursor, so a smaller row would ask for row 0
    // or less.
    ASSERT_GE(end.row, 5);
    EXPECT_EQ(end.column, 1);
    // Rows are counted back from the cursor because the screen may have scrolled: last answer at
    // 4, empty row at 3, report at 2, empty row at 1.
    EXPECT_NE(shown().row_text(end.row - 4).find("? 100"), std::string::npos) << shown().text();
    EXPECT_EQ(shown().row_text(end.row - 3), std::string(80, ' '));
    EXPECT_EQ(shown().row_text(end.row - 2).substr(0, 46), "Illegal function call at address 0008:0005    ");
    EXPECT_EQ(shown().row_text(end.row - 1), std::string(80, ' '));
}

}  // namespace
}  // namespace korvanex::testing
