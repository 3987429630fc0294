/*
 * Fills a Screen with cells and compares the text plain_screen_text makes of it with the exact
 * string expected, control codes included. The fixture gives every test a cleared blue screen, and
 * visible_codes() puts readable marks in place of the colour, reset and cursor codes, so an
 * expected string shows where each one falls. The tests then vary the cursor, the colours or the
 * terminal's width, encoding and number of colours.
 */
#include "platform/plain_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanex {
namespace {

// Codes that show what they stand for.
PlainScreenCodes visible_codes() {
    PlainScreenCodes codes;
    codes.colors = [](TerminalColor foreground, int background, bool blink) {
        return "<" + std::to_string(foreground.color) + (foreground.bold ? "b" : "") + "/" +
               std::to_string(background) + (blink ? "!" : "") + ">";
    };
    codes.reset = "|";
    codes.cursor_up = [](int rows) { return "^" + std::to_string(rows); };
    return codes;
}

constexpr PlainScreenTerminal utf8_terminal{80, true, 16};

class PlainScreen : public ::testing::Test {
protected:
    PlainScreen() {
        screen.set_color(7, 1, 1);
        screen.clear_screen();
    }

    std::string text(PlainScreenTerminal terminal = utf8_terminal) const {
        return plain_screen_text(screen, terminal, visible_codes());
    }

    static std::string blue_row(const std::string& content = "") {
        return "|<7/4>" + content + std::string(80 - content.size(), ' ') + "|";
    }

    // The 25 rows of a blue screen, row 2 with `second_row` on it.
    static std::string blue_screen(const std::string& second_row = "") {
        std::string rows = "\r";
        for (int row = 1; row <= 25; ++row) rows += (row > 1 ? "\r\n" : "") + blue_row(row == 2 ? second_row : "");
        return rows;
    }

    Screen screen;
};

TEST_F(PlainScreen, RowsInTheirColoursThenTheCursorBackOnTheRowWhereOutputWouldGoOn) {
    screen.locate(2, 5);
    screen.print_text("AB", Then::end_line);
    // Ending the line leaves the cursor on row 3, while the output stops on row 25, hence 25 - 3 =
    // 22 rows up.
    EXPECT_EQ(text(), blue_screen("    AB") + "^22\r");
}

TEST_F(PlainScreen, InsideALineTheCursorGoesToTheStartOfTheRowBelow) {
    screen.move_cursor({19, 62});
    // From row 19 output goes on at row 20, 5 rows above row 25; from row 24 at row 25, with no
    // move; from row 25 only a line feed gives a row below.
    EXPECT_EQ(text(), blue_screen() + "^5\r");
    screen.move_cursor({24, 2});
    EXPECT_EQ(text(), blue_screen() + "\r");
    screen.move_cursor({25, 2});
    EXPECT_EQ(text(), blue_screen() + "\r\n");
}

TEST_F(PlainScreen, ColoursChangeOnlyWhereTheCellsChange) {
    screen.locate(1, 1);
    screen.set_color(4, 1, 1);
    screen.print_text("R", Then::stay_on_line);
    screen.set_color(7, 1, 1);
    screen.print_text("W", Then::stay_on_line);
    const std::string first_row = text().substr(1, text().find("\r\n") - 1);
    EXPECT_EQ(first_row, "|<1/4>R|<7/4>W" + std::string(78, ' ') + "|");
}

TEST_F(PlainScreen, BrightAndBlinkingOnATerminalOf8Colours) {
    // 31 is 16 for blinking plus 15 for bright white; with 8 colours, 15 becomes colour 7 in bold.
    screen.set_color(31, 1, 1);
    screen.locate(1, 1);
    screen.print_text("X", Then::stay_on_line);
    EXPECT_EQ(text({80, true, 8}).substr(0, 10), "\r|<7b/4!>X");
}

TEST_F(PlainScreen, GlyphsInUtf8AndOnePlaceholderEachWithout) {
    screen.locate(1, 1);
    screen.write_character(1);
    screen.write_character(0x82);
    // Seven bytes come before the glyphs, which take 3 + 2 bytes in UTF-8 and one question mark
    // each without it.
    EXPECT_EQ(text().substr(0, 12), "\r|<7/4>\xE2\x98\xBA\xC3\xA9");
    EXPECT_EQ(text({80, false, 16}).substr(0, 9), "\r|<7/4>??");
}

TEST_F(PlainScreen, RowsAreCutToANarrowTerminal) {
    const std::string narrow = text({40, true, 16});
    EXPECT_EQ(narrow.substr(1, narrow.find("\r\n") - 1), "|<7/4>" + std::string(40, ' ') + "|");
}

}  // namespace
}  // namespace korvanex
