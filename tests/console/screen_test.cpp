/*
 * Checks where output lands on a screen of 25 rows and 80 columns, when it scrolls, how colours
 * are kept and which arguments are refused. A test places the cursor with locate, writes, and then
 * reads cells and cursor back through row_of and cells_from. print_text and print_number move a
 * whole item to the next row when it doesn't fit, while write_text and write_character simply run
 * on. The scrolling tests share a screen with labelled rows, and the error tests use error_of to
 * look at both the error raised and the state left behind.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numbers/literal.h"
#include "platform/scripted_device.h"

namespace korvanex {
namespace {

using namespace literals;

// A text whose characters are all told apart by their position in it.
std::string numbered_text(std::size_t length) {
    std::string text;
    // The characters run from '!' to 'z' and repeat after 90. That is longer than a row, so text
    // shifted by a whole row would still differ, and no blank occurs that an unwritten cell could
    // be mistaken for.
    for (std::size_t index = 0; index < length; ++index) text += static_cast<char>('!' + index % 90);
    return text;
}

// The row comes back at its full width, so expected texts must spell out the trailing blanks up to
// column 80.
std::string row_of(const Screen& screen, int row) { return Snapshot::of(screen).row_text(row); }

std::string cells_from(const Screen& screen, Position first, std::size_t count) {
    std::string text;
    // Counts cells from 0 across the rows, so that text running over column 80 is followed into
    // the next row. Row 5, column 75 is 4 * 80 + 74 = 394; six cells later, 400 turns back into
    // row 6, column 1.
    int offset = (first.row - 1) * Screen::columns + first.column - 1;
    for (std::size_t index = 0; index < count; ++index, ++offset) {
        text += static_cast<char>(screen.cell(offset / Screen::columns + 1, offset % Screen::columns + 1).character);
    }
    return text;
}

// Turns the error into a value, so that a test can go on to check that the screen kept its state.
RuntimeError error_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const RuntimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no run-time error";
    // Only reached when nothing was thrown. The failure is already recorded, and the returned
    // error merely lets the caller finish.
    return RuntimeError(ErrorCode::overflow, {});
}

// One item printed at a given cursor: where its first character must land and where the cursor
// must stand afterwards.
struct Fit {
    const char* name;
    Position cursor;
    std::size_t length;
    Position first_cell;
    Position cursor_after;
};

// GoogleTest finds this overload through the argument's namespace and shows the case name where it
// would otherwise dump the struct's bytes.
void PrintTo(const Fit& fit, std::ostream* out) { *out << fit.name; }

class LineFit : public testing::TestWithParam<Fit> {};

TEST_P(LineFit, PlacesTheTextAsOneItem) {
    const Fit& fit = GetParam();
    Screen screen;
    screen.locate(fit.cursor.row, fit.cursor.column);
    const std::string text = numbered_text(fit.length);

    screen.print_text(text, Then::stay_on_line);

    EXPECT_EQ(cells_from(screen, fit.first_cell, fit.length), text);
    EXPECT_EQ(screen.cursor(), fit.cursor_after);
}

// An item fits if its last character lands in column 80 or before: from column 11, 70 characters
// end at 11 + 70 - 1 = 80, and 71 move down whole. Filling column 80 puts the cursor at column 1
// of the next row at once, but an empty item leaves it alone. An item already at column 1 gains
// nothing by moving, so 132 characters wrap as 80 and 52, with the cursor in column 53.
INSTANTIATE_TEST_SUITE_P(
    Items, LineFit,
    testing::Values(Fit{"seventy_from_column_11_fits_exactly", {5, 11}, 70, {5, 11}, {6, 1}},
                    Fit{"seventy_one_from_column_11_moves_down", {5, 11}, 71, {6, 1}, {6, 72}},
                    Fit{"five_from_column_75_fits", {5, 75}, 5, {5, 75}, {5, 80}},
                    Fit{"three_from_column_80_moves_down", {5, 80}, 3, {6, 1}, {6, 4}},
                    Fit{"one_from_column_80_fits", {5, 80}, 1, {5, 80}, {6, 1}},
                    Fit{"empty_stays", {5, 80}, 0, {5, 80}, {5, 80}},
                    Fit{"long_text_from_column_1_wraps", {5, 1}, 132, {5, 1}, {6, 53}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first item takes columns 10 to 47. The second would need columns 48 to 114, so it starts row
// 6, and the 33 columns left on row 5 stay blank.
TEST(ScreenOutput, SecondItemThatDoesNotFitStartsTheNextRow) {
    Screen screen;
    screen.locate(5, 10);
    screen.print_text(numbered_text(38), Then::stay_on_line);
    screen.print_text(std::string(67, 'B'), Then::stay_on_line);

    EXPECT_EQ(row_of(screen, 5), std::string(9, ' ') + numbered_text(38) + std::string(33, ' '));
    EXPECT_EQ(row_of(screen, 6), std::string(67, 'B') + std::string(13, ' '));
}

// Written text splits wherever the row ends: 33 characters fill columns 48 to 80 and the other 34
// go to row 6. The print_text call before it only sets the starting column.
TEST(ScreenOutput, WrittenTextIgnoresTheLineFitRule) {
    Screen screen;
    screen.locate(5, 10);
    screen.print_text(std::string(38, 'A'), Then::stay_on_line);
    screen.write_text(std::string(33, 'B') + std::string(34, 'C'));

    EXPECT_EQ(row_of(screen, 5), std::string(9, ' ') + std::string(38, 'A') + std::string(33, 'B'));
    EXPECT_EQ(row_of(screen, 6), std::string(34, 'C') + std::string(46, ' '));
    EXPECT_EQ(screen.cursor(), (Position{6, 35}));
}

// The 70th character fills column 80 and has already moved the cursor to row 6. Ending the line
// then moves it down once more, to row 7, and row 6 stays empty.
TEST(ScreenOutput, EndingTheLineAfterColumn80LeavesAnEmptyRow) {
    Screen screen;
    screen.locate(5, 11);
    screen.print_text(numbered_text(70), Then::end_line);

    EXPECT_EQ(screen.cursor(), (Position{7, 1}));
    EXPECT_EQ(row_of(screen, 6), std::string(80, ' '));
}

TEST(ScreenOutput, BlankLineMovesDownEvenFromColumn1) {
    Screen screen;
    screen.locate(3, 1);
    screen.blank_line();
    EXPECT_EQ(screen.cursor(), (Position{4, 1}));
}

// The trailing blank counts when the item is fitted. "-12.5 " has six characters and fits exactly
// from column 75, while " 12.5 " from column 76 would end in column 81 and so moves to row 5 as a
// whole.
TEST(ScreenOutput, NumberIsItsTextAndOneBlankFittedAsOneItem) {
    Screen screen;
    screen.locate(2, 75);
    screen.print_number(-12.5_r, Then::stay_on_line);
    EXPECT_EQ(row_of(screen, 2).substr(74), "-12.5 ");
    EXPECT_EQ(screen.cursor(), (Position{3, 1}));

    screen.locate(4, 76);
    screen.print_number(12.5_r, Then::end_line);
    EXPECT_EQ(row_of(screen, 5).substr(0, 6), " 12.5 ");
    EXPECT_EQ(row_of(screen, 4), std::string(80, ' '));
    EXPECT_EQ(screen.cursor(), (Position{6, 1}));
}

// Gives each test a screen whose rows can be told apart, so that a scroll shows as labels moving
// up by one row.
class Scrolling : public testing::Test {
protected:
    // Every row labelled with its own letter, row 25 included.
    void SetUp() override {
        for (int row = 1; row <= Screen::rows; ++row) {
            screen.locate(row, 1);
            screen.write_character(static_cast<std::uint8_t>('A' + row - 1));
        }
        // Set after the labels are written, so background 1 can only appear in cells blanked
        // later, such as the row a scroll brings in.
        screen.set_color(7, 1, 1);
    }

    // After one scroll, row r shows the label that stood on row r + 1: row 1 holds 'B' and row 23
    // holds 'X'. Row 24 is blank in the current colours, and row 25 still holds its own 'Y'
    // because it lies outside the scrolled area.
    void expect_scrolled_once() {
        EXPECT_EQ(screen.scrolls(), 1u);
        for (int row = 1; row < Screen::text_rows; ++row) {
            EXPECT_EQ(screen.cell(row, 1).character, 'A' + row) << "row " << row;
        }
        EXPECT_EQ(screen.cell(Screen::text_rows, 1), (Cell{' ', Colors{7, false, 1}}));
        EXPECT_EQ(screen.cell(Screen::rows, 1).character, 'Y');
        EXPECT_EQ(screen.cursor(), (Position{24, 1}));
    }

    Screen screen;
};

TEST_F(Scrolling, EndingTheLineOnRow24ScrollsTheTextAreaOnly) {
    screen.locate(24, 30);
    screen.new_line();
    expect_scrolled_once();
}

// Row 25 can be reached with locate but isn't part of the text area, so ending a line there brings
// the cursor back to row 24 and not to row 25.
TEST_F(Scrolling, EndingTheLineOnRow25ScrollsTheTextArea) {
    screen.locate(25, 30);
    screen.new_line();
    expect_scrolled_once();
}

// The scroll comes with the character itself and doesn't wait for the next one, which is why the
// 'Z' is already on row 23 when it is read back.
TEST_F(Scrolling, CharacterInColumn80OfRow24ScrollsAtOnce) {
    screen.locate(24, 80);
    screen.write_character('Z');
    expect_scrolled_once();
    EXPECT_EQ(screen.cell(23, 80).character, 'Z');
}

TEST(ScreenState, StartsBlankWhiteOnBlackWithTheCursorHiddenHome) {
    const Screen screen;
    const Cell blank{' ', Colors{7, false, 0}};
    for (int row = 1; row <= Screen::rows; ++row) {
        // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
        for (int column = 1; column <= Screen::columns; ++column) ASSERT_EQ(screen.cell(row, column), blank);
    }
    EXPECT_EQ(screen.colors(), (Colors{7, false, 0}));
    EXPECT_EQ(screen.cursor(), (Position{1, 1}));
    EXPECT_FALSE(screen.cursor_visible());
}

// Colours belong to a cell from the moment it is written: columns 1 to 3 keep black, columns 4 to
// 6 get the new background, and the untouched column 7 stays as it was. The border is a single
// value and changes with the call. Clearing repaints the cells in the current colours, row 25
// included.
TEST(ScreenState, NewColoursApplyToLaterOutputAndTheBorderAtOnce) {
    Screen screen;
    screen.print_text("OLD", Then::stay_on_line);
    screen.set_color(7, 1, 1);
    screen.print_text("NEW", Then::stay_on_line);

    EXPECT_EQ(screen.cell(1, 1).colors, (Colors{7, false, 0}));
    EXPECT_EQ(screen.cell(1, 4).colors, (Colors{7, false, 1}));
    EXPECT_EQ(screen.cell(1, 7).colors, (Colors{7, false, 0}));
    EXPECT_EQ(screen.border(), 1);

    screen.clear_screen();
    EXPECT_EQ(screen.cell(1, 1), (Cell{' ', Colors{7, false, 1}}));
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', Colors{7, false, 1}}));
    EXPECT_EQ(screen.cursor(), (Position{1, 1}));
    EXPECT_EQ(screen.border(), 1);
}

// The three arguments of set_color and the colours they must become. In Colors, the blink flag
// stands between foreground and background.
struct ColorSetting {
    const char* name;
    int foreground, background, border;
    Colors colors;
};

void PrintTo(const ColorSetting& setting, std::ostream* out) { *out << setting.name; }

class ColorArguments : public testing::TestWithParam<ColorSetting> {};

TEST_P(ColorArguments, FoldIntoThePalette) {
    const ColorSetting& setting = GetParam();
    Screen screen;
    screen.set_color(setting.foreground, setting.background, setting.border);
    EXPECT_EQ(screen.colors(), setting.colors);
    EXPECT_EQ(screen.border(), setting.border);
}

// A foreground of 16 or more means blink plus the remainder, so 20 becomes blinking 4. The
// background keeps only its low three bits, so 8 becomes 0 and 15 becomes 7. The border is stored
// unreduced, up to 15.
INSTANTIATE_TEST_SUITE_P(
    Settings, ColorArguments,
    testing::Values(ColorSetting{"white_on_blue", 7, 1, 1, {7, false, 1}},
                    ColorSetting{"red_on_blue", 4, 1, 1, {4, false, 1}},
                    ColorSetting{"background_8_is_black", 7, 8, 1, {7, false, 0}},
                    ColorSetting{"foreground_16_and_up_blinks", 20, 1, 1, {4, true, 1}},
                    ColorSetting{"highest_values", 31, 15, 15, {15, true, 7}},
                    ColorSetting{"lowest_values", 0, 0, 0, {0, false, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each argument goes once just above and once just below its range while the other two are valid.
// The values 2, 3 and 4 occur in none of the calls tried, so an argument stored before a later one
// was refused would show.
TEST(ScreenErrors, OutOfRangeColoursAreIllegalAndChangeNothing) {
    struct Arguments {
        int foreground, background, border;
    };
    for (const Arguments arguments : {Arguments{32, 1, 1}, Arguments{7, 16, 1}, Arguments{7, 1, 16},
                                      Arguments{-1, 1, 1}, Arguments{7, -1, 1}, Arguments{7, 1, -1}}) {
        Screen screen;
        screen.set_color(2, 3, 4);
        const RuntimeError error =
            error_of([&] { screen.set_color(arguments.foreground, arguments.background, arguments.border); });
        EXPECT_EQ(error.code(), ErrorCode::illegal_function_call);
        EXPECT_EQ(screen.colors(), (Colors{2, false, 3}));
        EXPECT_EQ(screen.border(), 4);
    }
}

// Tries the first value outside each of the four edges; the cursor must keep both coordinates even
// though only one was wrong.
TEST(ScreenErrors, OutOfRangePositionsAreIllegalAndLeaveTheCursor) {
    for (const Position position : {Position{0, 1}, Position{26, 1}, Position{1, 0}, Position{1, 81}}) {
        Screen screen;
        screen.locate(3, 4);
        const RuntimeError error = error_of([&] { screen.locate(position.row, position.column); });
        EXPECT_EQ(error.code(), ErrorCode::illegal_function_call);
        EXPECT_EQ(screen.cursor(), (Position{3, 4}));
    }
}

// The two operations share the first number of the address and differ in the second, which tells a
// reader of the report which of them failed.
TEST(ScreenErrors, ReportTheAddressesOfLocateAndColor) {
    Screen screen;
    EXPECT_EQ(error_of([&] { screen.locate(26, 1); }).report(), "Illegal function call at address 0003:0001");
    EXPECT_EQ(error_of([&] { screen.set_color(-1, 0, 0); }).report(), "Illegal function call at address 0003:0002");
}

TEST(ScreenErrors, LastRowAndLastColumnAreLegal) {
    Screen screen;
    screen.locate(25, 1);
    EXPECT_EQ(screen.cursor(), (Position{25, 1}));
    screen.locate(1, 80);
    EXPECT_EQ(screen.cursor(), (Position{1, 80}));
}

}  // namespace
}  // namespace korvanex
