/*
 * Runs the console's line editor and its number and text questions against a script of keys, and
 * checks the answer, the echo on the screen, the cursor and the beeps. Keys are queued on the
 * fixture's device first; device.run() then drives the question until it returns, throws a break
 * or runs out of script. Device and console live through a whole test, so unread keys, soft-key
 * text and the beep count carry over from one question to the next. Tables of cases cover the
 * answers, editing keys and tab stops, while single tests cover wrapping, scrolling, soft keys and
 * breaks.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "numbers/literal.h"
#include "platform/scripted_device.h"

namespace korvanex {
namespace {

using namespace literals;

// One or more keys of a script: a text types its characters one by one.
struct Stroke {
    // The constructors are implicit on purpose of use: a braced list can mix texts, extended keys
    // and plain keys, as in {"AB", left, "X"}.
    std::vector<Key> keys;
    Stroke(const char* text) {
        // Stops at the first zero byte, so code 0 cannot come from a text and has to be given as
        // Key::character(0).
        for (const char* character = text; *character != '\0'; ++character) {
            keys.push_back(Key::character(static_cast<std::uint8_t>(*character)));
        }
    }
    Stroke(ExtendedKey key) : keys{Key::of(key)} {}
    Stroke(Key key) : keys{key} {}
};

using Strokes = std::vector<Stroke>;

constexpr auto left = ExtendedKey::left;
constexpr auto right = ExtendedKey::right;
constexpr auto ins = ExtendedKey::insert;
constexpr auto del = ExtendedKey::del;
constexpr Key backspace = Key::character(8);
constexpr Key tab = Key::character(9);
constexpr Key esc = Key::character(27);

class LineInputTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before the clear, so that the cleared cells take these colours; the row 25 test
        // later expects them in row 24.
        console.set_color(7, 1, 1);
        console.clear_screen();
    }

    void feed(const Strokes& strokes) {
        for (const Stroke& stroke : strokes) {
            for (const Key key : stroke.keys) device.press(key);
        }
    }

    // The line read from (row, column) by the given keys; the keys must end it.
    std::string read_at(Position start, const Strokes& strokes) {
        console.locate(start.row, start.column);
        feed(strokes);
        return device.run(console.read_line());
    }

    // The cursor while the line input waits for the key after these keys.
    Position cursor_after(Position start, const Strokes& strokes) {
        console.locate(start.row, start.column);
        feed(strokes);
        // The script holds no Enter, so the editor asks for one key too many and ScriptEnded stops
        // it in that wait. The last snapshot is therefore the screen shown for the missing key.
        EXPECT_THROW(device.run(console.read_line()), ScriptEnded);
        EXPECT_TRUE(device.last_snapshot().cursor_visible);
        return device.last_snapshot().cursor;
    }

    std::string row(int number) const {
        std::string text = Snapshot::of(console).row_text(number);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
        // is erased and "" comes back.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    // Declared before the console, which is built on it, and so destroyed after it.
    ScriptedDevice device;
    Console console{device};
};

struct NumberAnswer {
    const char* name;
    const char* typed;
    std::optional<Real> value;  // empty: not accepted
    bool overflow = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const NumberAnswer& answer, std::ostream* out) { *out << answer.name; }

class NumberAnswers : public LineInputTest, public testing::WithParamInterface<NumberAnswer> {};

TEST_P(NumberAnswers, AreAcceptedOrAskedAgain) {
    const NumberAnswer& answer = GetParam();
    // The 7 is a spare answer. An accepted answer leaves it unread; a refused one is asked again
    // and takes it, so the test ends either way.
    device.type(answer.typed).type("\r7\r");

    const Real value = device.run(console.ask_number("N"));

    std::string echo = std::string("N? ") + answer.typed;
    // row() drops trailing blanks, so the expected echo must too: an empty answer shows as "N?".
    echo.erase(echo.find_last_not_of(' ') + 1);
    EXPECT_EQ(row(1), echo);
    if (answer.value) {
        EXPECT_EQ(value, *answer.value);
        EXPECT_EQ(row(2), "");
        return;
    }
    EXPECT_EQ(value, 7_r);
    // The overflow message takes row 2 and pushes the redo message to row 3 and the repeated
    // question to row 4.
    const int redo_row = answer.overflow ? 3 : 2;
    if (answer.overflow) {
        EXPECT_EQ(row(2), "Overflow");
    }
    EXPECT_EQ(row(redo_row), "?Redo from start");
    EXPECT_EQ(row(redo_row + 1), "N? 7");
}

// The cases lie on both sides of the limits: 1E-39 is too small and becomes zero, while 1.8E38 and
// 1E39 overflow. &H10000 is 65536, one more than 16 bits hold. The lambda turns `name` into the
// test name, so names may hold letters, digits and underscores but no blanks.
INSTANTIATE_TEST_SUITE_P(
    Typed, NumberAnswers,
    testing::Values(NumberAnswer{"decimal", "12.5", 12.5_r}, NumberAnswer{"percent_sign", "5%", 5_r},
                    NumberAnswer{"blank_and_percent_sign", "5 %", 5_r},
                    NumberAnswer{"tiny_is_zero", "1E-39", Real()}, NumberAnswer{"nothing_is_zero", "", Real()},
                    NumberAnswer{"blanks_are_zero", "   ", Real()},
                    NumberAnswer{"second_item", "1,2", std::nullopt},
                    NumberAnswer{"unit_behind", "12 FT", std::nullopt},
                    NumberAnswer{"two_points", "1.2.3", std::nullopt},
                    NumberAnswer{"dollar", "$5", std::nullopt},
                    NumberAnswer{"two_percent_signs", "5%%", std::nullopt},
                    NumberAnswer{"letter", "X", std::nullopt},
                    NumberAnswer{"too_large", "1E99", std::nullopt, true},
                    NumberAnswer{"just_too_large", "1.8E38", std::nullopt, true},
                    NumberAnswer{"e39", "1E39", std::nullopt, true},
                    NumberAnswer{"hexadecimal_beyond_16_bits", "&H10000", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextAnswer {
    const char* name;
    const char* typed;
    std::optional<std::string> text;  // empty: not accepted
};

void PrintTo(const TextAnswer& answer, std::ostream* out) { *out << answer.name; }

class TextAnswers : public LineInputTest, public testing::WithParamInterface<TextAnswer> {};

TEST_P(TextAnswers, AreAcceptedOrAskedAgain) {
    const TextAnswer& answer = GetParam();
    // As with the numbers, "ok" is read just when the first answer is refused.
    device.type(answer.typed).type("\rok\r");

    const std::string text = device.run(console.ask_text("T"));

    EXPECT_EQ(text, answer.text.value_or("ok"));
    EXPECT_EQ(row(2), answer.text ? "" : "?Redo from start");
}

// Blanks around an unquoted text are dropped, those between quotation marks are kept. A comma is
// refused outside the marks and taken inside them, and a mark in the middle of a text is an
// ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Typed, TextAnswers,
    testing::Values(TextAnswer{"blanks_around", "  hello  ", "hello"},
                    TextAnswer{"quoted_with_comma", "\"  hi, there  \"", "  hi, there  "},
                    TextAnswer{"comma", "a,b", std::nullopt},
                    TextAnswer{"after_closing_mark", "\"END\"x", std::nullopt},
                    TextAnswer{"no_closing_mark", "\"abc", "abc"},
                    TextAnswer{"mark_inside", "a\"b", "a\"b"}, TextAnswer{"case_kept", "end", "end"},
                    TextAnswer{"nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineInputTest, RedoWritesThePromptAgainAtColumn1OfTheNextRow) {
    console.locate(19, 10);
    device.type("X\r3\r");

    EXPECT_EQ(device.run(console.ask_number("       WHICH")), 3_r);

    // 9 blanks before column 10 and 7 from the prompt make 16; the repeated prompt in row 21 has
    // its own 7 alone.
    EXPECT_EQ(row(19), "                WHICH? X");
    EXPECT_EQ(row(20), "?Redo from start");
    EXPECT_EQ(row(21), "       WHICH? 3");
    EXPECT_EQ(console.cursor(), (Position{22, 1}));
}

TEST_F(LineInputTest, PromptWrapsWithoutTheLineFitRule) {
    console.locate(5, 10);
    // The letters fill columns 10 to 47 and leave 33 free. The 67 characters of the prompt then
    // break exactly between B and C, which shows that the prompt is not moved to a new row as a
    // whole.
    console.print_text(std::string(38, 'A'), Then::stay_on_line);
    device.type("YES\r");

    EXPECT_EQ(device.run(console.ask_text(std::string(33, 'B') + std::string(34, 'C'))), "YES");

    EXPECT_EQ(row(5), std::string(9, ' ') + std::string(38, 'A') + std::string(33, 'B'));
    EXPECT_EQ(row(6), std::string(34, 'C') + "? YES");
}

TEST_F(LineInputTest, EmptyPromptStillShowsTheQuestionMark) {
    device.type("\r");
    device.run(console.ask_text(""));
    EXPECT_EQ(row(1), "?");
}

struct Editing {
    const char* name;
    Strokes keys;
    std::string line;
    int beeps = 0;
};

void PrintTo(const Editing& editing, std::ostream* out) { *out << editing.name; }

class EditingKeys : public LineInputTest, public testing::WithParamInterface<Editing> {};

TEST_P(EditingKeys, GiveTheLineAndItsEcho) {
    const Editing& editing = GetParam();
    // The parameter is const, so Enter is added to a copy.
    Strokes keys = editing.keys;
    keys.emplace_back("\r");

    EXPECT_EQ(read_at({3, 1}, keys), editing.line);

    std::string shown = editing.line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(row(3), shown);
    EXPECT_EQ(device.beeps(), editing.beeps);
}

// Literals such as "\x0e" "D" are split because a hex escape would take the D as another digit.
// The 11 beeps count one for each refused key between A and B; F3 is among them, as no text was
// defined for it. A tab from column 1 gives 7 blanks: insert mode pushes AB behind them,
// overwriting replaces A to G and leaves HI.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    testing::Values(
        Editing{"overwrite", {"AB", left, left, "X"}, "XB"},
        Editing{"insert", {"AB", left, left, ins, "X"}, "XAB"},
        Editing{"insert_twice_is_overwrite", {"AB", left, left, ins, ins, "X"}, "XB"},
        Editing{"left_ends_insert_mode", {"AB", left, ins, left, "X"}, "XB"},
        Editing{"right_ends_insert_mode", {"ABC", left, left, left, ins, right, "X"}, "AXC"},
        Editing{"backspace_deletes_before", {"ABC", left, backspace}, "AC"},
        Editing{"backspace_at_start_does_nothing", {backspace, "A"}, "A"},
        Editing{"del_deletes_under", {"ABC", left, left, del}, "AC"},
        Editing{"del_at_end_does_nothing", {"AB", del}, "AB"},
        Editing{"end_goes_behind_the_last", {"ABC", left, left, left, ExtendedKey::end, "D"}, "ABCD"},
        Editing{"ctrl_n_is_end", {"ABC", left, left, "\x0e" "D"}, "ABCD"},
        Editing{"ctrl_end_cuts", {"ABCD", left, left, left, ExtendedKey::ctrl_end, "X"}, "AX"},
        Editing{"ctrl_e_cuts", {"ABCD", left, left, "\x05"}, "AB"},
        Editing{"esc_empties", {"ABC", left, esc, "D"}, "D"},
        Editing{"ctrl_r_is_insert", {"AB", left, "\x12X"}, "AXB"},
        Editing{"ctrl_bracket_is_left", {"AB\x1dX"}, "AX"},
        Editing{"ctrl_backslash_is_right", {"AB", left, left, "\x1c" "X"}, "AX"},
        Editing{"left_at_start_stays", {left, "A"}, "A"},
        Editing{"right_at_end_stays", {"A", right, "B"}, "AB"},
        Editing{"ctrl_page_down_types_code_1", {ExtendedKey::ctrl_page_down}, "\x01"},
        Editing{"control_characters_are_typed", {Key::character(0), "\x07\x1a"}, std::string("\0\x07\x1a", 3)},
        Editing{"refused_keys_beep",
                {"A", ExtendedKey::home, ExtendedKey::ctrl_home, ExtendedKey::up, ExtendedKey::down,
                 ExtendedKey::ctrl_left, ExtendedKey::ctrl_right, "\x0a", ExtendedKey::page_up,
                 ExtendedKey::page_down, ExtendedKey::other, ExtendedKey::f3, "B"},
                "AB",
                11},
        Editing{"refused_ctrl_codes_beep", {"A\x0b\x0c\x1e\x1f\x02\x06" "B"}, "AB", 6},
        Editing{"tab_in_insert_mode_inserts", {"AB", left, left, ins, tab}, "       AB"},
        Editing{"tab_overwrites", {"ABCDEFGHI", left, left, left, left, left, left, left, left, left, tab}, "       HI"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineInputTest, HomeBeepsAndLeavesTheCursor) {
    // ABC leaves the cursor in column 4 and left moves it to 3, where it must still be after the
    // refused key.
    EXPECT_EQ(cursor_after({3, 1}, {"ABC", left, ExtendedKey::home}), (Position{3, 3}));
    EXPECT_EQ(device.beeps(), 1);
}

TEST_F(LineInputTest, CursorIsShownOnlyWhileWaitingWithTheShapeOfTheMode) {
    device.type("A").press(ins).type("\r");
    device.run(console.read_line());

    const std::vector<Snapshot>& shown = device.snapshots();
    // One snapshot for each wait: before A, before the insert key and before Enter. Just the last
    // of them is in insert mode.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].cursor_shape, CursorShape::underline);
    EXPECT_EQ(shown[1].cursor_shape, CursorShape::underline);
    EXPECT_EQ(shown[2].cursor_shape, CursorShape::half_block);
    for (const Snapshot& snapshot : shown) EXPECT_TRUE(snapshot.cursor_visible);
    EXPECT_FALSE(console.cursor_visible());
}

TEST_F(LineInputTest, FullLineRefusesTheCharacterThatWouldLengthenIt) {
    const std::string full(LineInput::max_line_length, 'x');
    EXPECT_EQ(read_at({1, 1}, {(full + "y\r").c_str()}), full);
    EXPECT_EQ(device.beeps(), 1);

    // Starts further down to stay clear of the first line's rows. Insert mode would lengthen the
    // line even with the cursor on its last character, so y is refused; the beep count runs on
    // from the first part.
    EXPECT_EQ(read_at({10, 1}, {full.c_str(), left, ins, "y\r"}), full);
    EXPECT_EQ(device.beeps(), 2);

    // Overwriting the last character keeps the length, so it is allowed without a beep. As all
    // characters are x, dropping the first one gives the same text as dropping the last.
    EXPECT_EQ(read_at({15, 1}, {full.c_str(), left, "y\r"}), full.substr(1) + "y");
    EXPECT_EQ(device.beeps(), 2);
}

struct TabStop {
    const char* name;
    Position start;
    std::size_t typed_before;
    std::size_t blanks;  // 0: refused
};

void PrintTo(const TabStop& stop, std::ostream* out) { *out << stop.name; }

class TabStops : public LineInputTest, public testing::WithParamInterface<TabStop> {};

TEST_P(TabStops, TypeBlanksUpToTheNextMultipleOf8) {
    const TabStop& stop = GetParam();
    const std::string before(stop.typed_before, 'a');

    // The blanks number 8 - column % 8: column 61 gives 3, column 64 gives 8, and column 80 gives
    // 8, which ends in column 8 of the next row.
    const std::string line = read_at(stop.start, {before.c_str(), tab, "\r"});

    EXPECT_EQ(line, before + std::string(stop.blanks, ' '));
    EXPECT_EQ(device.beeps(), stop.blanks == 0 ? 1 : 0);
}

// In the limit cases the text typed before sets the column. From column 74, 253 characters lead to
// column 7, and one blank makes 254; from column 73, 254 characters lead there too, but the blank
// would make 255. A tab that does not fit is refused whole, not shortened.
INSTANTIATE_TEST_SUITE_P(
    Columns, TabStops,
    testing::Values(TabStop{"column_61", {2, 61}, 0, 3}, TabStop{"column_64", {2, 64}, 0, 8},
                    TabStop{"column_80", {2, 80}, 0, 8}, TabStop{"column_1", {2, 1}, 0, 7},
                    TabStop{"up_to_254", {2, 74}, 253, 1},
                    TabStop{"up_to_255_is_refused", {2, 73}, 254, 0},
                    TabStop{"eight_beyond_the_limit_are_refused", {2, 1}, 247, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineInputTest, BackspaceGoesBackOverTheRowBoundary) {
    // A to F fill columns 75 to 80 and G to J go to row 4; five deletions bring the cursor back to
    // column 80. read_line() leaves it there on Enter, whereas a question moves on to the next
    // row.
    EXPECT_EQ(read_at({3, 75}, {"ABCDEFGHIJ", backspace, backspace, backspace, backspace, backspace, "\r"}), "ABCDE");
    EXPECT_EQ(console.cursor(), (Position{3, 80}));
    EXPECT_EQ(row(3), std::string(74, ' ') + "ABCDE");
    EXPECT_EQ(row(4), "");
}

TEST_F(LineInputTest, LeftFromColumn1GoesToColumn80OfTheRowAbove) {
    // G stands in column 1 of row 4 with the cursor behind it, so the second left is the one that
    // crosses the boundary.
    EXPECT_EQ(cursor_after({3, 75}, {"ABCDEFG", left, left}), (Position{3, 80}));
}

TEST_F(LineInputTest, DeletingInAWrappedLineMovesTheRestBackAcrossTheBoundary) {
    // Seven steps left from behind J reach D. Removing it pulls G from row 4 into column 80 of row
    // 3.
    EXPECT_EQ(read_at({3, 75}, {"ABCDEFGHIJ", left, left, left, left, left, left, left, del, "\r"}), "ABCEFGHIJ");
    EXPECT_EQ(row(3), std::string(74, ' ') + "ABCEFG");
    EXPECT_EQ(row(4), "HIJ");
}

TEST_F(LineInputTest, InsertingAtColumn80OfRow24ScrollsAndKeepsTheLine) {
    console.locate(23, 1);
    console.print_text("ABOVE", Then::stay_on_line);
    // The digits take columns 70 to 79, and two steps left reach the 8. With X the line fills row
    // 24 up to column 80 exactly, and the text area still scrolls once, so both rows move up by
    // one.
    EXPECT_EQ(read_at({24, 70}, {"0123456789", left, left, ins, "X\r"}), "01234567X89");
    EXPECT_EQ(console.scrolls(), 1u);
    EXPECT_EQ(row(22), "ABOVE");
    EXPECT_EQ(row(23), std::string(69, ' ') + "01234567X89");
}

TEST_F(LineInputTest, EscBlanksEveryRowOfTheLineAfterTheTextAreaScrolled) {
    console.locate(24, 1);
    console.print_text("PROMPT", Then::stay_on_line);

    // 11 of the 100 characters fit in row 24, 80 fill the next row and 9 go to a third, which
    // takes two scrolls. Esc has to find the start in row 22, not in row 24 where the line began.
    EXPECT_EQ(cursor_after({24, 70}, {std::string(100, 'Q').c_str(), esc}), (Position{22, 70}));

    EXPECT_EQ(console.scrolls(), 2u);
    EXPECT_EQ(row(22), "PROMPT");
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(24), "");
}

TEST_F(LineInputTest, EnterInsideATwoRowLineEndsTheLineFromTheCursorRow) {
    console.locate(5, 71);
    device.type("ABCDEFGHIJKLMNO");
    for (int count = 0; count < 10; ++count) device.press(left);
    device.type("\r");

    EXPECT_EQ(device.run(console.ask_text("")), "ABCDEFGHIJKLMNO");
    console.print_text("NEXT", Then::stay_on_line);

    EXPECT_EQ(row(6), "NEXTMNO");
}

TEST_F(LineInputTest, SoftKeyTypesAtMost15Characters) {
    console.define_soft_key(1, "ABCDEFGHIJKLMNOPQRST");
    device.press(ExtendedKey::f1).type("\r");
    EXPECT_EQ(device.run(console.ask_text("")), "ABCDEFGHIJKLMNO");
}

TEST_F(LineInputTest, SoftKeyTextAfterACarriageReturnAnswersTheNextQuestion) {
    console.define_soft_key(2, "AB\rCD");
    // The key's own carriage return ends the first question; CD waits inside the console and is
    // read before the Enter from the device.
    device.press(ExtendedKey::f2).type("\r");
    EXPECT_EQ(device.run(console.ask_text("FIRST")), "AB");
    EXPECT_EQ(device.run(console.ask_text("SECOND")), "CD");
    EXPECT_EQ(row(2), "SECOND? CD");
}

TEST_F(LineInputTest, SoftKeyEndAtANumericQuestionIsAskedAgain) {
    console.define_soft_key(10, "END\r");
    device.press(ExtendedKey::f10).type("4\r");
    EXPECT_EQ(device.run(console.ask_number("N")), 4_r);
    EXPECT_EQ(row(1), "N? END");
    EXPECT_EQ(row(2), "?Redo from start");
}

TEST_F(LineInputTest, SoftKeyTextActsAsTheKeysItHolds) {
    console.define_soft_key(3, "AB\bC");
    device.press(ExtendedKey::f3).type("\r");
    EXPECT_EQ(device.run(console.ask_text("")), "AC");
}

TEST_F(LineInputTest, SoftKeyOutsideOneToTenIsIllegal) {
    for (const int number : {0, 11}) {
        try {
            // 0 and 11 are the nearest numbers outside the range. The catch block is used because
            // EXPECT_THROW could not check the error code.
            console.define_soft_key(number, "X");
            ADD_FAILURE() << "F" << number << " was defined";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.code(), ErrorCode::illegal_function_call);
        }
    }
}

TEST_F(LineInputTest, DefiningASoftKeyBlanksRow25InTheFillColours) {
    console.set_color(4, 2, 1);
    console.define_soft_key(10, "END\r");
    // Row 25 takes the colours in force when the key is defined, while row 24 keeps those of
    // SetUp().
    EXPECT_EQ(console.cell(25, 1), (Cell{' ', Colors{4, false, 2}}));
    EXPECT_EQ(console.cell(24, 1).colors, (Colors{7, false, 1}));
}

TEST_F(LineInputTest, CtrlCHalfWayEndsTheAnswerWithABreak) {
    // Split so that the 3 is a key of its own and not part of the hex escape.
    device.type("12\x03" "3\r");
    EXPECT_THROW(device.run(console.ask_number("N")), BreakKeyPressed);
    EXPECT_EQ(row(1), "N? 12");
    EXPECT_EQ(row(2), "");
}

TEST_F(LineInputTest, BreakFlagHalfWayEndsTheAnswer) {
    device.type("12").press_break().type("3\r");
    EXPECT_THROW(device.run(console.ask_number("N")), BreakKeyPressed);
    EXPECT_EQ(row(1), "N? 12");
    // The question has taken the break flag by throwing, so it cannot end a later question as
    // well.
    EXPECT_FALSE(device.take_break());
}

TEST_F(LineInputTest, BreakBeforeTheQuestionComesBeforeTypedAheadAndSoftKeyText) {
    console.define_soft_key(10, "AB\rCD");
    device.press(ExtendedKey::f10);
    // Leaves CD waiting as soft-key text for the next question.
    EXPECT_EQ(device.run(console.ask_text("")), "AB");

    device.type("Z\r").break_now();
    EXPECT_THROW(device.run(console.ask_text("AGAIN")), BreakKeyPressed);

    // The break threw CD away but left the typed keys alone; otherwise the answer would be "CDZ"
    // or nothing at all.
    EXPECT_EQ(device.run(console.ask_text("LAST")), "Z");
}

TEST_F(LineInputTest, KeysTypedAheadWaitForTheNextQuestion) {
    // Both answers are queued before the first question, which must stop reading at its own Enter.
    device.type("1\r2\r");
    EXPECT_EQ(device.run(console.ask_number("A")), 1_r);
    console.print_text("BETWEEN", Then::end_line);
    EXPECT_EQ(device.run(console.ask_number("B")), 2_r);
}

}  // namespace
}  // namespace korvanex
