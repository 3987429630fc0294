// The whole program in a real terminal: what the user sees and can do, from
// the title screen to each way the program ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"

namespace korvanex::e2e {
namespace {

// Leading blanks are part of the expected text, because rows are compared as whole strings. The 27
// blanks put the first letter in column 28, a number the centring tests build on.
const std::string menu_title = std::string(27, ' ') + "M A I N    M E N U";
// 16 blanks and 43 characters of text, so the prompt ends in column 59.
const std::string menu_prompt = std::string(9, ' ') + "       ENTER NUMBER CORRESPONDING FORMULA DESIRED?";
// Rows and columns count from 1 here, as they do in session().row() and cell(); code that indexes
// the vector from rows() subtracts 1.
constexpr int menu_prompt_row = 19;
// The prompt ends in column 59 and a blank follows it, so the first typed character lands in
// column 61. The cursor columns expected further down are this number plus the characters to the
// left of the cursor.
constexpr int answer_column = 61;

// Pairs of screen row and full row text, without trailing blanks. The note in row 23 has to stay
// the last entry, because the long paste test fetches it with back().
const std::vector<std::pair<int, std::string>> menu_rows = {
    {2, menu_title},
    {5, "                   SPEED FROM SKIDS ----------------- 1"},
    {6, "                   SPEED FROM YAW ------------------- 2"},
    {7, "                   SPEED/ FLIP-VAULT ---------------- 3"},
    {8, "                   SPEED/ FALL ---------------------- 4"},
    {9, "                   COMBINED SPEED ------------------- 5"},
    {10, "                   RADIUS OF A CURVE ---------------- 6"},
    {11, "                   FIND DRAG FACTOR ----------------- 7"},
    {12, "                   DISTANCE OF SKID ----------------- 8"},
    {13, "                   CHANGE MPH TO F.P.S. ------------- 9"},
    {14, "                   CHANGE FPS TO M.P.H. -------------10"},
    {15, "                   FIND SPEED FROM DAMAGE -----------11"},
    {16, "                   FIND SPEED BY KINETIC ENERGY ---- 12"},
    {19, menu_prompt},
    {20, "                           (Type F10 to quit.)"},
    {23, "    (NOTE - All measurements must be entered in FEET or tenths of feet.)"},
};

// Builds all 25 rows, leaving those without an entry empty, so a comparison with rows() also fails
// on stray text in a row the menu does not use. Row 19, for example, goes to index 18.
std::vector<std::string> expected_menu() {
    std::vector<std::string> rows(25);
    for (const auto& [row, text] : menu_rows) rows[row - 1] = text;
    return rows;
}

// The menu with the answer typed so far behind its prompt.
std::string prompt_row(const std::string& answer) { return menu_prompt + (answer.empty() ? "" : " " + answer); }

// Base of the terminal tests. A test first calls start() or start_at_menu(), then types through
// session() and polls the screen with the wait functions, since the program draws in its own time.
class ProgramInTerminal : public ::testing::Test {
protected:
    // The session is made here and not in the constructor, because tests differ in locale,
    // environment, wrapper and output log, and these have to be settled before the program runs.
    void start(SessionOptions options = {}) { session_.emplace(std::move(options)); }
    // Valid only after start(): dereferencing an empty optional is undefined behaviour.
    TmuxSession& session() { return *session_; }

    // Returns once the prompt row is exactly the bare prompt, so keys sent afterwards meet a
    // program that is ready for an answer. A failed ASSERT leaves only this helper; the calling
    // test goes on with the failure recorded.
    void start_at_menu(SessionOptions options = {}) {
        start(std::move(options));
        ASSERT_TRUE(session().wait_for_row(menu_prompt_row, menu_prompt)) << session().dump();
    }

    // Asks tmux for the state of the pane itself: the normal screen instead of the alternate one,
    // a visible cursor, and both application modes, cursor keys and keypad, switched off. A
    // program that ended without undoing its setup would leave one of these behind for the shell.
    void expect_restored_terminal() {
        EXPECT_EQ(session().pane_flag("#{alternate_on}"), "0");
        EXPECT_EQ(session().pane_flag("#{cursor_flag}"), "1");
        EXPECT_EQ(session().pane_flag("#{keypad_cursor_flag}#{keypad_flag}"), "00");
    }

private:
    // Empty until start(), and owned by the fixture, which GoogleTest makes anew for each test, so
    // tests do not share a session.
    std::optional<TmuxSession> session_;
};

// No key is sent in this test: the title gives way to the menu by itself. The title's checks
// therefore have to be done while it still stands, which is why its styles are captured as soon as
// its name appears.
TEST_F(ProgramInTerminal, TitleShowsWhiteOnBlueTextOnBlackThenTheWholeScreenTurnsBlue) {
    start();
    ASSERT_TRUE(session().wait_until([&] { return session().row(4).find("KORVANEX") != std::string::npos; }))
        << session().dump();
    const StyledPane title = session().styled();
    EXPECT_EQ(session().row(4), std::string(32, ' ') + "KORVANEX");
    EXPECT_EQ(session().row(5), std::string(34, ' ') + "Ver. 2.0");
    EXPECT_EQ(session().row(6), std::string(37, ' ') + "by");
    // 32 blanks and the 8 letters of the name: the letters fill columns 33 to 40.
    for (int column = 33; column <= 40; ++column) {
        EXPECT_EQ(title.cell(4, column).style.foreground, ansi_white) << column;
        EXPECT_EQ(title.cell(4, column).style.background, ansi_blue) << column;
    }
    // Columns 32 and 41 are the direct neighbours of the name, so blue that spills over the text
    // by one cell is caught; the other cells sample the corners and the middle.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {4, 32}, {4, 41}, {12, 40}, {25, 80}})
        EXPECT_EQ(title.cell(row, column).style.background, ansi_black) << row << "," << column;
    EXPECT_FALSE(session().cursor().visible);

    ASSERT_TRUE(session().wait_for_row(menu_prompt_row, menu_prompt)) << session().dump();
    const StyledPane menu = session().styled();
    // Unlike on the title, the blank cells count too: all 2000 cells must be blue. ASSERT stops at
    // the first wrong one instead of reporting up to 2000 failures.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(menu.cell(row, column).style.background, ansi_blue) << row << "," << column;
    EXPECT_EQ(menu.cell(5, 20).style.foreground, ansi_white);
}

// The cursor is read only after the prompt row is complete, so it is the resting position that is
// compared and not one passed through while drawing.
TEST_F(ProgramInTerminal, MenuIsDrawnExactlyAndWaitsWithTheCursorBehindItsPrompt) {
    start_at_menu();
    EXPECT_EQ(session().rows(), expected_menu());
    const CursorState cursor = session().cursor();
    EXPECT_EQ(cursor.row, menu_prompt_row);
    EXPECT_EQ(cursor.column, answer_column);
    EXPECT_TRUE(cursor.visible);
}

// One exchange with the program: wait for the question, then type. An empty typed text sends Enter
// alone, which accepts a suggested value or passes a page.
struct Answer {
    std::string shown;  // the text of the question, as far as it can be seen
    std::string typed;  // Enter follows
};

// A full trip through one menu item. The steps run in the order item, answers, result_rows,
// ending, and the results have to be on the screen before the ending is typed, because that
// returns to the menu and clears them away.
struct ItemRun {
    // Becomes part of the GoogleTest name, so it has to be unique in its list and made of letters,
    // digits or underscores.
    std::string name;
    std::string item;
    std::vector<Answer> answers;
    std::vector<std::string> result_rows;  // rows that must stand on the screen before the ending
    Answer ending;                         // the question that leads back to the menu
};

// Most items end with this question; the two that end otherwise bring their own ending.
const Answer press_enter_to_return = {"TO RETURN TO MENU HIT <ENTER> ?", ""};
// Joined with a number to form a whole row. The number brings its own leading blank, which is why
// the results below begin with one.
const std::string car_speed = "THE SPEED OF THE CAR WAS --------->";

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const ItemRun& run) { return out << run.name; }

class MenuItem : public ProgramInTerminal, public ::testing::WithParamInterface<ItemRun> {
protected:
    // Waiting for the question before typing keeps each answer with the question it belongs to. If
    // the question does not come, nothing is typed and the screen is dumped.
    void answer(const Answer& answer) {
        ASSERT_TRUE(session().wait_for_text(answer.shown)) << answer.shown << "\n" << session().dump();
        session().type(answer.typed);
        session().keys({"Enter"});
    }
};

TEST_P(MenuItem, RunsToItsResultAndBackToTheMenu) {
    const ItemRun& run = GetParam();
    start_at_menu();
    // The menu prompt is treated as a question like the rest, with the item's number as its
    // answer.
    answer({menu_prompt, run.item});
    for (const Answer& step : run.answers) answer(step);
    // A result has to equal a complete row, not just occur in one, so a wrong digit, a further
    // digit or text behind the unit fails. Its place on the screen is left open.
    for (const std::string& result : run.result_rows) {
        // The rows are fetched again on each try, so a result that is still being drawn is given
        // time.
        EXPECT_TRUE(session().wait_until([&] {
            const auto rows = session().rows();
            return std::find(rows.begin(), rows.end(), result) != rows.end();
        })) << result << "\n" << session().dump();
    }
    answer(run.ending);
    // Equality with the whole menu shows more than the return: nothing of the item's screen is
    // left, and no old answer stands behind the prompt.
    EXPECT_TRUE(session().wait_until([&] { return session().rows() == expected_menu(); })) << session().dump();
}

// The figures can be checked by hand. Skid: 5.5 times the root of 100 x .75 is 47.6314. Radius:
// 100 x 100 / (8 x 5) + 5 / 2 = 252.5, and the empty answer to the next question accepts it.
// Combined: the root of 9 + 16 is 5. Drag factor: 30 x 30 / (30 x 40) = .75, which is then typed
// as an answer. Fall: 2.74 x 50 divided by the root of 10 is 43.3232. Numbers below one are shown
// without a leading zero.
INSTANTIATE_TEST_SUITE_P(
    EveryItem, MenuItem,
    ::testing::Values(
        ItemRun{"SkidSpeed", "1",
                {{"(Y OR N) ?", "N"}, {"WHAT WAS THE DRAG FACTOR?", ".75"},
                 {"WHAT WAS THE LENGTH OF THE ACCIDENT SKID?", "100"}},
                {car_speed + " 47.6314 M.P.H."}, press_enter_to_return},
        ItemRun{"YawSpeed", "2",
                {{"DO YOU NEED TO FIGURE RADIUS FIRST? (Y OR N)?", "Y"}, {"WHAT IS THE CHORD?", "100"},
                 {"WHAT IS THE MIDDLE ORDINATE?", "5"}, {"WHAT IS THE RADIUS (PRESS <ENTER> IF 252.5 )?", ""},
                 {"WHAT IS THE DRAG FACTOR?", ".7"}},
                {"THE RADIUS OF THE CURVE IS -------> 252.5", car_speed + " 51.45063 M.P.H."},
                press_enter_to_return},
        ItemRun{"FlipVault", "3",
                {{"WHAT IS THE HORIZONTAL DISTANCE FROM  POI TO POR?", "50"},
                 {"WHAT IS THE  VERTICAL DISTANCE FROM POI TO POR?(IF -INDICATE)?", "5"}},
                {car_speed + " 28.84528 M.P.H."}, press_enter_to_return},
        ItemRun{"Fall", "4",
                {{"WHAT IS THE HORIZONTAL  DISTANCE FROM POI TO POR?", "50"},
                 {"WHAT IS THE VERTICAL  DISTANCE? (INDICATE IF NEGATIVE)?", "-10"},
                 {"WHAT IS GRADE OF ROAD (IN + OR - %)?", "0"}},
                {car_speed + " 43.3232 M.P.H."}, press_enter_to_return},
        ItemRun{"CombinedSpeed", "5",
                {{"HOW MANY DIFFERENT SPEEDS ARE THERE?", "2"}, {"WHAT IS SPEED # 1?", "3"},
                 {"WHAT IS SPEED # 2 ?", "4"}},
                {car_speed + " 5 M.P.H."}, press_enter_to_return},
        ItemRun{"RadiusOfACurve", "6",
                {{"WHAT IS THE CHORD?", "100"}, {"WHAT IS THE MIDDLE ORDINATE?", "5"},
                 {"WHAT IS THE RADIUS (PRESS <ENTER> IF 252.5 )?", ""}, {"WHAT IS THE DRAG FACTOR?", ".75"}},
                {"THE RADIUS OF THE CURVE IS -------> 252.5", car_speed + " 53.25646 M.P.H."},
                press_enter_to_return},
        ItemRun{"FindDragFactor", "7",
                {{"AT WHAT SPEED WAS TEST SKID MADE?", "30"}, {"WHAT WAS LENGTH OF TEST SKID?", "40"},
                 {"WHAT WAS THE DRAG FACTOR?", ".75"}, {"WHAT WAS THE LENGTH OF THE ACCIDENT SKID?", "100"}},
                {"THE DRAG FACTOR IS -----> .75", car_speed + " 47.6314 M.P.H."}, press_enter_to_return},
        ItemRun{"DistanceOfSkid", "8",
                {{"WHAT IS THE DRAG FACTOR?", ".75"}, {"WHAT IS THE SPEED?", "30"}},
                {"THE DISTANCE IS -----> 40 FEET."}, press_enter_to_return},
        ItemRun{"MphToFps", "9", {{"WHAT IS THE SPEED IN M.P.H.?", "100"}},
                {"THE SPEED IN F.P.S. IS ----> 147 FEET PER SEC."}, press_enter_to_return},
        ItemRun{"FpsToMph", "10", {{"WHAT IS THE SPEED IN F.P.S.?", "147"}}, {car_speed + " 100 M.P.H."},
                press_enter_to_return},
        ItemRun{"SpeedFromDamage", "11",
                {{"HIT <ENTER> TO CALL 'VEHICLE ENERGY FACTORS'", ""},
                 {"AUTOS WEIGHING *MORE* THAN 3000 LBS", ""},
                 {"AUTOS WEIGHING *LESS* THAN 3000 LBS.", ""},
                 {"(YES) OR (NO)  ?", "NO"},
                 {"WHAT IS THE WEIGHT OF THE VEHICLE ?", "3000"},
                 {"WHAT IS THE ENERGY FACTOR ?", "6000"}},
                {"THE SPEED OF THE VEHICLE IS BETWEEN  9.079207  MPH AND  13.61881  MPH."},
                {"TO RETURN TO MENU, TYPE '1' ?", "1"}},
        ItemRun{"SpeedByKineticEnergy", "12",
                {{"PRESS <ENTER> TO CONTINUE...?", ""},
                 {"WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)?", "3000"},
                 {"WHAT IS THE WEIGHT OF VEH.#2?", "2000"},
                 {"WHAT IS THE DRAG FACTOR?", ".7"},
                 {"LEFT FRONT?", "50"},
                 {"RIGHT FRONT?", "50"},
                 {"RIGHT REAR?", "40"},
                 {"LEFT REAR?", "40"},
                 {"MOVED SIDEWAYS BY #1?", "10"},
                 {"ENTER 0 IF NONE?", "0"}},
                {"THE SPEED OF THE SUSPECT VEH. (#1) IS  33.39486 MPH."},
                {"HIT <ENTER> TO RETURN TO MENU", ""}}),
    [](const ::testing::TestParamInfo<ItemRun>& info) { return info.param.name; });

// Compares colours cell by cell on two consecutive pages. Each page is awaited by the row that
// holds its heading before the styles are captured, so the colours belong to that page.
TEST_F(ProgramInTerminal, SpeedFromDamageTablesShowOnlyTheTwoWordsInRed) {
    start_at_menu();
    session().type("11");
    session().keys({"Enter"});
    ASSERT_TRUE(session().wait_for_text("'VEHICLE ENERGY FACTORS'")) << session().dump();
    session().keys({"Enter"});
    ASSERT_TRUE(session().wait_for_row(6, std::string(21, ' ') + "AUTOS WEIGHING *MORE* THAN 3000 LBS"))
        << session().dump();
    const StyledPane more = session().styled();
    for (int column = 22; column <= 50; ++column) {
        // The heading starts in column 22, so *MORE* with its asterisks fills columns 37 to 42.
        // The range goes on to 43: the blank behind the word is red as well, which only its
        // foreground attribute shows.
        const bool red = column >= 37 && column <= 43;
        EXPECT_EQ(more.cell(6, column).style.foreground, red ? ansi_red : ansi_white) << column;
        EXPECT_EQ(more.cell(6, column).style.background, ansi_blue) << column;
    }
    // A cell of the table under the heading, to show that red does not run on into the rows that
    // follow.
    EXPECT_EQ(more.cell(10, 20).style.foreground, ansi_white);
    session().keys({"Enter"});
    ASSERT_TRUE(session().wait_for_row(2, std::string(19, ' ') + "AUTOS WEIGHING *LESS* THAN 3000 LBS."))
        << session().dump();
    const StyledPane less = session().styled();
    // This heading starts two columns further left, in column 20, so the red cells move with it to
    // 35 to 41, again with the blank behind the word.
    for (int column = 20; column <= 48; ++column)
        EXPECT_EQ(less.cell(2, column).style.foreground, column >= 35 && column <= 41 ? ansi_red : ansi_white)
            << column;
}

// One case for the line editor: the keys to send and the line and cursor they must lead to.
struct Editing {
    // Used only in the failure trace and not as a GoogleTest name, so blanks and commas are
    // allowed.
    std::string name;
    // each: {"-l", text} types text, {"-H", bytes...} sends bytes, else tmux key names
    std::vector<std::vector<std::string>> input;
    std::string line;                             // the answer line shown afterwards
    // Counted on the screen from 1, so an empty line has 61 and a cursor behind two characters 63.
    int cursor_column;
};

// Marks text to be sent literally. Without the mark a text such as Left or Tab would be taken as
// the name of a key.
std::vector<std::string> typed(const std::string& text) { return {"-l", text}; }

// In the second case AB leaves the cursor in column 63, two Lefts take it back to 61, and X
// replaces A: XB with the cursor in 62. For Tab, the blanks fill columns 61 to 63 so that X lands
// in 64, a multiple of 8, and the cursor in 65. In the last case c3 and 82 are refused, 1b 5b 31
// 3b 39 43 is taken as one key sequence that types nothing, and seven characters remain, so the
// cursor stands in 61 + 7 = 68.
const std::vector<Editing> editing_cases = {
    {"typing", {typed("AB")}, "AB", 63},
    {"left arrows then overwrite", {typed("AB"), {"Left", "Left"}, typed("X")}, "XB", 62},
    {"insert mode", {typed("AB"), {"Left", "Left", "IC"}, typed("X")}, "XAB", 62},
    {"an arrow ends insert mode", {typed("AB"), {"Left", "IC", "Left"}, typed("X")}, "XB", 62},
    {"right arrow", {typed("AB"), {"Left", "Left", "Right"}, typed("X")}, "AX", 63},
    {"backspace", {typed("ABC"), {"BSpace"}}, "AB", 63},
    {"backspace inside the line", {typed("ABC"), {"Left", "BSpace"}}, "AC", 62},
    {"backspace at the start does nothing", {{"BSpace"}, typed("A")}, "A", 62},
    {"delete", {typed("ABC"), {"Left", "Left", "DC"}}, "AC", 62},
    {"delete at the end does nothing", {typed("AB"), {"DC"}}, "AB", 63},
    {"home does not move", {typed("AB"), {"Home"}, typed("C")}, "ABC", 64},
    {"end", {typed("ABC"), {"Left", "Left", "End"}, typed("D")}, "ABCD", 65},
    {"ctrl end cuts the line", {typed("ABCD"), {"Left", "Left", "C-End"}}, "AB", 63},
    {"ctrl home, ctrl arrows, up and down do nothing",
     {typed("AB"), {"C-Home", "C-Left", "C-Right", "Up", "Down"}}, "AB", 63},
    {"page keys, alt keys and F1 do nothing", {typed("A"), {"PPage", "NPage", "M-x", "F1", "F11"}}, "A", 62},
    {"tab types blanks to the next multiple of 8", {{"Tab"}, typed("X")}, "   X", 65},
    {"ctrl page down types code 1", {{"C-NPage"}}, "\u263A", 62},
    {"control characters show their PC glyphs", {{"C-a", "C-t"}}, "\u263A\u00B6", 63},
    {"a typed character of the PC set", {typed("\u00E9\u00F1")}, "\u00E9\u00F1", 63},
    {"a character outside the PC set is not typed", {typed("A\u20AC")}, "A", 62},
    {"bytes that make no UTF-8 character are typed as Latin-1", {{"-H", "41", "e9", "42", "fc", "43"}},
     "A\u00E9B\u00FCC", 66},
    {"a Latin-1 byte the PC set lacks, or a C1 control, is refused and what follows it is typed",
     {{"-H", "ff", "41", "c3", "28", "42", "1b", "5b", "31", "3b", "39", "43", "43", "e2", "82", "44"}},
     "\u00FFA(BC\u00E2D", 68},
};

class AnswerLineEditing : public ProgramInTerminal {
protected:
    // An Esc that another key follows at once is taken for the start of a
    // key's sequence, as it is from a terminal; so each Esc is awaited.
    void press_escape_and_wait() {
        // Both conditions are needed: the row shows that the text is gone, the column that the
        // next key will be typed at the start of the line.
        session().keys({"Escape"});
        ASSERT_TRUE(session().wait_until([&] {
            return session().row(menu_prompt_row) == menu_prompt && session().cursor().column == answer_column;
        })) << session().dump();
    }
};

// One session for all cases: Esc empties the line between them. Every case
// leaves a line that differs from the empty one, so that its wait sees it done.
TEST_F(AnswerLineEditing, KeysOfTheLineEditorInARealTerminal) {
    start_at_menu();
    for (const Editing& editing : editing_cases) {
        // Adds the case's name to failures in this round, since all cases share one test.
        SCOPED_TRACE(editing.name);
        // The parts of a case are sent one after the other, because literal text and key names
        // cannot go in the same call.
        for (const std::vector<std::string>& input : editing.input) {
            // Text is recognised by its first element. Raw bytes need no branch of their own:
            // their list, with -H in front, is passed on as it is.
            if (input.front() == "-l") session().type(input.back());
            else session().keys(input);
        }
        // EXPECT and not ASSERT, so a failed case is reported and the remaining ones still run
        // after the Esc below.
        EXPECT_TRUE(session().wait_until([&] {
            return session().row(menu_prompt_row) == prompt_row(editing.line) &&
                   session().cursor().column == editing.cursor_column;
        })) << session().dump() << "cursor column " << session().cursor().column;
        press_escape_and_wait();
    }
}

TEST_F(AnswerLineEditing, EscBlanksTheLineAndTypingStartsAgainAtItsStart) {
    start_at_menu();
    session().type("ABC");
    session().keys({"Left"});
    // ABC leaves the cursor in column 64 and Left moves it to 63. Waiting for that makes sure that
    // Esc meets a cursor inside the line, where clearing only one side of it would leave something
    // behind.
    ASSERT_TRUE(session().wait_until([&] { return session().cursor().column == answer_column + 2; }));
    press_escape_and_wait();
    session().type("D");
    EXPECT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("D"))) << session().dump();
}

// 300 characters are sent and 255 kept. They fill columns 61 to 80 of row 19, which is 20, then 80
// in each of rows 20 and 21, and the last 75 in row 22: 20 + 80 + 80 + 75 = 255.
TEST_F(AnswerLineEditing, ALongPasteKeeps255CharactersOverFourRows) {
    start_at_menu();
    session().type(std::string(300, 'x'));
    // The last row to be filled is the one awaited; once it holds its 75 characters the rows above
    // can be compared directly.
    ASSERT_TRUE(session().wait_for_row(22, std::string(75, 'x'))) << session().dump();
    EXPECT_EQ(session().row(menu_prompt_row), prompt_row(std::string(20, 'x')));
    EXPECT_EQ(session().row(20), std::string(80, 'x'));
    EXPECT_EQ(session().row(21), std::string(80, 'x'));
    // The menu's note right below the paste must be untouched, so neither the text nor the refused
    // characters run over into it.
    EXPECT_EQ(session().row(23), menu_rows.back().second);
    press_escape_and_wait();
    // Esc has to clear the continuation rows too, not just the row of the prompt.
    EXPECT_EQ(session().row(22), "");
}

// The same key shows a smiling face in a UTF-8 session. In the C locale it becomes a question
// mark, and the B right behind it shows that it takes up exactly one cell.
TEST_F(AnswerLineEditing, WithoutUtf8AControlCharacterShowsAsOnePlaceholderCell) {
    SessionOptions options;
    options.locale = "C";
    start_at_menu(options);
    session().keys({"C-a"});
    session().type("B");
    EXPECT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("?B"))) << session().dump();
}

TEST_F(AnswerLineEditing, CursorIsAnUnderlineAndABlockInInsertModeAndTheDefaultAfterwards) {
    // The process id keeps test processes that run at the same time from writing to one file.
    const std::string log = ::testing::TempDir() + "korvanex-cursor-" + std::to_string(getpid()) + ".out";
    SessionOptions options;
    options.log_output_to = log;
    start_at_menu(options);
    // Reads the whole log afresh on each call, as the file grows while the session runs. The
    // sequences are looked for in the raw output because the screen's text does not show the
    // cursor's shape.
    const auto written = [&] {
        std::ifstream file(log, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // The three sequences looked for below set the cursor's shape in the terminal: 2 is a steady
    // block, 4 a steady underline, and 0 the terminal's own default.
    session().keys({"IC"});
    EXPECT_TRUE(session().wait_until([&] { return written().find("\x1b[2 q") != std::string::npos; }));
    // An arrow key ends insert mode, so it is also what brings the underline back.
    session().keys({"Left"});
    EXPECT_TRUE(session().wait_until([&] { return written().find("\x1b[4 q") != std::string::npos; }));
    session().keys({"F10"});
    ASSERT_TRUE(session().wait_for_end());
    EXPECT_TRUE(session().wait_until([&] { return written().find("\x1b[0 q") != std::string::npos; }));
    std::remove(log.c_str());
}

// One way to end the program, and what the screen must show afterwards. Either keys or signal is
// used, depending on whether keys is empty.
struct Ending {
    std::string name;
    std::vector<std::string> keys;  // none: the signal is sent instead
    int signal;
    bool during_title;  // sent while the title is shown rather than at the menu prompt
    int report_row;     // the row whose start shows the report, 0 for none
    std::string report;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }

class ProgramEnding : public ProgramInTerminal, public ::testing::WithParamInterface<Ending> {};

// Covers the ends that count as orderly. An interrupt belongs to them: the program must exit with
// 0 and not die by SIGINT.
TEST_P(ProgramEnding, EndsWithStatus0TheTerminalRestoredAndTheLastScreenReadable) {
    const Ending& ending = GetParam();
    if (ending.during_title) {
        start();
        // Waits for the name only, so the keys or the signal arrive while the title is still up.
        ASSERT_TRUE(session().wait_for_row(4, std::string(32, ' ') + "KORVANEX")) << session().dump();
    } else {
        start_at_menu();
    }
    // The signal goes to the program directly, without passing through the terminal as Ctrl-C
    // does.
    if (ending.keys.empty()) session().signal(ending.signal);
    else session().keys(ending.keys);
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end) << session().dump();
    EXPECT_EQ(end->status, 0);
    expect_restored_terminal();
    const std::vector<std::string> rows = session().rows();
    // Without a report the screen given back is empty but still blue, as the sampled cell in the
    // middle shows.
    if (ending.report_row == 0) {
        EXPECT_EQ(rows, std::vector<std::string>(25)) << session().dump();
        EXPECT_EQ(session().styled().cell(12, 40).style.background, ansi_blue);
        return;
    }
    // This holds for a break during the title as well: it is reported under the first question, so
    // the menu must have been drawn before the end.
    EXPECT_EQ(rows.at(menu_prompt_row - 1), menu_prompt);
    // Only the start of the row is compared, because row 20 is also where the menu has its line
    // about F10, which may still stand behind the report.
    EXPECT_EQ(rows.at(ending.report_row - 1).substr(0, ending.report.size()), ending.report) << session().dump();
}

// A key list is sent name by name, so END is three letter keys and Enter. The break cases expect
// row 20, the one below the prompt, whether the break comes as a key or as a signal.
INSTANTIATE_TEST_SUITE_P(
    EveryEnding, ProgramEnding,
    ::testing::Values(Ending{"TypedEnd", {"E", "N", "D", "Enter"}, 0, false, 0, ""},
                      Ending{"F10", {"F10"}, 0, false, 0, ""},
                      Ending{"F10DuringTheTitle", {"F10"}, 0, true, 0, ""},
                      Ending{"CtrlC", {"C-c"}, 0, false, 20, "*Break*"},
                      Ending{"CtrlCDuringTheTitle", {"C-c"}, 0, true, 20, "*Break*"},
                      Ending{"Sigint", {}, SIGINT, false, 20, "*Break*"},
                      Ending{"SigintDuringTheTitle", {}, SIGINT, true, 20, "*Break*"}),
    [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

// Files an earlier test run left behind, removed however the test ends.
class LeftBehind {
public:
    // Has to be declared, because the deleted copy constructor keeps the compiler from supplying a
    // default one.
    LeftBehind() = default;
    // A copy would remove the files when it is destroyed, while the original still relies on them.
    LeftBehind(const LeftBehind&) = delete;
    LeftBehind& operator=(const LeftBehind&) = delete;
    // Runs on an early return from a failed ASSERT as well, which a clean-up at the end of the
    // test body would miss.
    ~LeftBehind() {
        for (const std::string& file : files_) std::remove(file.c_str());
    }
    // The name is recorded before the file is opened, so a file that could be created but not
    // written is removed too.
    void add(const std::string& file, std::string_view text) {
        files_.push_back(file);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when add() returns.
        std::ofstream(file) << text;
    }

private:
    std::vector<std::string> files_;
};

// Process ids come round again once they wrap, which a machine busy with
// builds makes them do within minutes, and a test run killed before it
// cleaned up leaves its sessions' files behind. The ending an earlier run
// with this process's id recorded under names made of that id (a crash
// signal's) is never taken for this run's own.
TEST_F(ProgramInTerminal, EndsWithItsOwnStatusWhateverAnEarlierRunWithTheSameProcessIdLeft) {
    // The number of this run's sessions so far is not known here, so every number from 0 to 999
    // gets an old file; it has to stay above what one test process starts.
    constexpr int more_sessions_than_a_run_starts = 1000;
    LeftBehind left;
    const std::string earlier_run = ::testing::TempDir() + "korvanex-e2e-" + std::to_string(getpid()) + "-";
    // The planted status 132 is 128 + 4, the way a shell reports a death by signal 4. Taken for
    // this run's own, it would show up as a wrong status or a signal in the checks below.
    for (int session = 0; session < more_sessions_than_a_run_starts; ++session)
        left.add(earlier_run + std::to_string(session) + ".status", "132\n");
    start_at_menu();
    session().keys({"F10"});
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end) << session().dump();
    EXPECT_EQ(end->status, 0);
    // Status and signal are checked separately: an ordinary exit must not carry a signal.
    EXPECT_EQ(end->signal, std::nullopt);
}

// Drives an item into a calculation that cannot be done: a drag factor of -.7 and a length of 100
// give a negative product, where the skid formula needs a square root. Unlike a break this must
// end with status 1, yet with the terminal restored in the same way.
TEST_F(ProgramInTerminal, FatalErrorReportEndsWithStatus1) {
    start_at_menu();
    // The menu item and its three answers go out without waiting for the questions, so the program
    // has to take them from what was typed ahead.
    for (const char* answer : {"1", "N", "-.7", "100"}) {
        session().type(answer);
        session().keys({"Enter"});
    }
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end) << session().dump();
    EXPECT_EQ(end->status, 1);
    expect_restored_terminal();
    const std::vector<std::string> rows = session().rows();
    // Indices count from 0 here, so this is row 11. The report stands two rows further down, with
    // an empty row before and after it.
    EXPECT_EQ(rows.at(10), "WHAT WAS THE LENGTH OF THE ACCIDENT SKID? 100");
    EXPECT_EQ(rows.at(11), "");
    EXPECT_EQ(rows.at(12), "Illegal function call at address 0008:0005");
    EXPECT_EQ(rows.at(13), "");
}

// A signal that ends the program, and whether it belongs to the group for which only the terminal
// is checked and not the last screen.
struct FatalSignal {
    const char* name;
    int number;
    bool crash;  // handled on the spot; the last screen cannot be written again
};

std::ostream& operator<<(std::ostream& out, const FatalSignal& fatal) { return out << fatal.name; }

class EndBySignal : public ProgramInTerminal, public ::testing::WithParamInterface<FatalSignal> {};

// The program must clean up and then still die by the signal, so that its parent sees the true
// cause and not an ordinary exit status.
TEST_P(EndBySignal, RestoresTheTerminalAndEndsByTheSameSignal) {
    const FatalSignal& fatal = GetParam();
    start_at_menu();
    session().type("1");
    // Waiting for the typed digit makes it part of the screen that must be readable afterwards.
    ASSERT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("1")));
    session().signal(fatal.number);
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end) << session().dump();
    EXPECT_EQ(end->signal, fatal.number);
    expect_restored_terminal();
    // The modes are names as stty prints them, where a mode that is off has a dash in front.
    // Looking for the bare name therefore succeeds only if the mode is on.
    const std::set<std::string> modes = session().terminal_modes();
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"})
        EXPECT_TRUE(modes.contains(mode)) << mode << " is off after the program";
    // For a crash signal the test ends here, after the terminal's state and modes have been
    // checked.
    if (fatal.crash) return;
    std::vector<std::string> menu_with_answer = expected_menu();
    menu_with_answer[menu_prompt_row - 1] = prompt_row("1");
    EXPECT_EQ(session().rows(), menu_with_answer);
}

// The list mixes requests to end, timer and limit signals, and both ends of the real-time range.
// Only the five marked true are excused from showing the last screen. SIGKILL cannot be in it, as
// no program can handle it.
INSTANTIATE_TEST_SUITE_P(
    EveryFatalSignal, EndBySignal,
    ::testing::Values(FatalSignal{"TERM", SIGTERM, false}, FatalSignal{"HUP", SIGHUP, false},
                      FatalSignal{"QUIT", SIGQUIT, false}, FatalSignal{"PIPE", SIGPIPE, false},
                      FatalSignal{"USR1", SIGUSR1, false}, FatalSignal{"USR2", SIGUSR2, false},
                      FatalSignal{"ALRM", SIGALRM, false}, FatalSignal{"VTALRM", SIGVTALRM, false},
                      FatalSignal{"PROF", SIGPROF, false}, FatalSignal{"XCPU", SIGXCPU, false},
                      FatalSignal{"XFSZ", SIGXFSZ, false}, FatalSignal{"SYS", SIGSYS, false},
                      FatalSignal{"TRAP", SIGTRAP, false}, FatalSignal{"RTMIN", SIGRTMIN, false},
                      FatalSignal{"RTMAX", SIGRTMAX, false}, FatalSignal{"SEGV", SIGSEGV, true},
                      FatalSignal{"BUS", SIGBUS, true}, FatalSignal{"FPE", SIGFPE, true},
                      FatalSignal{"ILL", SIGILL, true}, FatalSignal{"ABRT", SIGABRT, true}),
    [](const ::testing::TestParamInfo<FatalSignal>& info) { return std::string(info.param.name); });

// A shell with job control around the program, as a user's is: the program
// runs as a job of its own, and Enter typed at the shell once it has stopped
// brings it back with fg.
const std::vector<std::string> job_control_shell = {
    "sh", "-c",
    "set -m; \"$@\"; s=$?; while [ $s -eq 147 ] || [ $s -eq 148 ]; do read line; fg >/dev/null; s=$?; done; exit $s",
    "job-control"};

// Splits the output of stty at white space into a set, so a mode is found as icanon when on and as
// -icanon when off. If stty cannot be started the set is empty and the checks of the callers fail.
std::set<std::string> modes_of(const std::string& tty) {
    std::set<std::string> modes;
    FILE* stty = popen(("stty -a -F " + tty).c_str(), "r");
    // One more than the 255 characters fscanf may store, for the closing null.
    std::array<char, 256> word{};
    while (stty != nullptr && std::fscanf(stty, "%255s", word.data()) == 1) modes.insert(word.data());
    // pclose also waits for stty to end; it must not be called with a null stream.
    if (stty != nullptr) pclose(stty);
    return modes;
}

// What an interactive shell does to the terminal of a job that stopped: its
// own modes and keypad mode, and its prompt over the screen.
void act_as_the_shell(const std::string& tty) {
    // Line editing, echo and signal keys come back on, so the program finds modes that are not its
    // own when it goes on.
    std::system(("stty sane -F " + tty).c_str());
    // In order: normal cursor keys, normal keypad, cursor to the top left, clear the screen, and a
    // prompt. The program's drawing is gone after this, so what is seen after fg must have been
    // drawn again.
    const std::string prompt = "\x1b[?1l\x1b>\x1b[H\x1b[2J$ ";
    // O_NOCTTY keeps the session's terminal from becoming the controlling terminal of the test
    // process.
    const int terminal = open(tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_EQ(write(terminal, prompt.data(), prompt.size()), static_cast<ssize_t>(prompt.size()));
    close(terminal);
}

// Separates the stop the program can prepare for from the one it cannot: SIGTSTP can be caught,
// SIGSTOP cannot.
struct Stop {
    const char* name;
    int signal;
    bool caught;  // the program gives the terminal back itself before it stops
};

std::ostream& operator<<(std::ostream& out, const Stop& stop) { return out << stop.name; }

class JobControl : public ProgramInTerminal, public ::testing::WithParamInterface<Stop> {};

// Stops the program in the middle of an answer, lets the terminal fall into a shell's state, and
// continues it. Screen, modes and key handling are then checked one by one, as each has to be set
// up again.
TEST_P(JobControl, AfterFgTheModesTheKeypadAndTheWholeScreenAreBack) {
    const Stop& stop = GetParam();
    SessionOptions options;
    // The wrapper's loop goes by the status of the stopped job: 147 and 148 are 128 plus 19 and
    // 20, the usual Linux numbers of SIGSTOP and SIGTSTP. Any other status ends the loop and is
    // passed on as the shell's own.
    options.wrapper = job_control_shell;
    start_at_menu(options);
    session().type("12");
    ASSERT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("12"))) << session().dump();
    session().signal(stop.signal);
    // T is the state Linux gives a stopped process. Enter must not be sent before it is reached,
    // or the program would take it as the end of the answer.
    ASSERT_TRUE(session().wait_until([&] { return session().process_state() == 'T'; })) << session().dump();
    const std::string tty = session().pane_tty();
    // After SIGTSTP the program itself must have restored the terminal. After SIGSTOP it had no
    // chance to, so the test does what a shell would.
    if (stop.caught) {
        expect_restored_terminal();
        const std::set<std::string> modes = modes_of(tty);
        for (const char* mode : {"icanon", "echo", "icrnl"}) EXPECT_TRUE(modes.contains(mode)) << mode;
    } else {
        act_as_the_shell(tty);
    }
    // This Enter is read by the shell's loop, which then runs fg; the program must not see it.
    session().keys({"Enter"});
    std::vector<std::string> menu_with_answer = expected_menu();
    menu_with_answer[menu_prompt_row - 1] = prompt_row("12");
    // The answer 12 is part of the expected screen: it must survive the stop and be drawn again
    // with the menu.
    ASSERT_TRUE(session().wait_until([&] { return session().rows() == menu_with_answer; })) << session().dump();
    EXPECT_EQ(session().pane_flag("#{alternate_on}"), "1");
    // The modes are polled as well. isig has to be off again so that Ctrl-C arrives as a key and
    // not as a signal.
    EXPECT_TRUE(session().wait_until([&] {
        const std::set<std::string> modes = modes_of(tty);
        return modes.contains("-icanon") && modes.contains("-echo") && modes.contains("-isig");
    }));
    // Left puts the cursor on the 2 and the 3 replaces it: 13. Had the keypad mode not come back,
    // the arrow might not be recognised and the line would differ.
    session().keys({"Left"});
    session().type("3");
    EXPECT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("13"))) << session().dump();
}

INSTANTIATE_TEST_SUITE_P(StoppedAndContinued, JobControl,
                         ::testing::Values(Stop{"TSTP", SIGTSTP, true}, Stop{"STOP", SIGSTOP, false}),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

// For std::string's count of blanks; the argument must not be negative, as the cast would turn it
// into a huge length.
std::size_t to_size(int count) { return static_cast<std::size_t>(count); }

// The signal that stops the program and the size the window is given before it goes on.
struct StoppedResize {
    const char* name;
    int signal;
    int columns;
    int rows;
};

std::ostream& operator<<(std::ostream& out, const StoppedResize& resize) { return out << resize.name; }

class ResizedWhileStopped : public ProgramInTerminal, public ::testing::WithParamInterface<StoppedResize> {};

// The window's SIGWINCH went to the shell meanwhile: going on, the program
// reads the size afresh and acts as on a resize, a notice where the grid does
// not fit, the grid in the middle where there is room around it.
TEST_P(ResizedWhileStopped, GoingOnActsOnTheNewSize) {
    const StoppedResize& resize = GetParam();
    SessionOptions options;
    options.wrapper = job_control_shell;
    start_at_menu(options);
    // Item 9 is used because its question stands on a screen with a heading, so that both the
    // heading's place and the answer row can be checked after the resize.
    session().type("9");
    session().keys({"Enter"});
    const std::string question = "WHAT IS THE SPEED IN M.P.H.?";
    ASSERT_TRUE(session().wait_for_text(question)) << session().dump();
    session().signal(resize.signal);
    ASSERT_TRUE(session().wait_until([&] { return session().process_state() == 'T'; })) << session().dump();
    // A SIGSTOP leaves the program's modes behind; a shell sets its own.
    if (resize.signal == SIGSTOP) act_as_the_shell(session().pane_tty());
    // The order matters: the resize comes after the stop and before fg, so the program cannot have
    // acted on it while running.
    session().resize(resize.columns, resize.rows);
    session().keys({"Enter"});
    // The grid is 80 by 25; a window smaller in either direction gets the notice instead.
    const bool fits = resize.columns >= 80 && resize.rows >= 25;
    if (!fits) {
        // The notice's rows joined again, wherever it was wrapped; the key typed waits.
        const std::string notice = "Please make this window at least 80 columns by 25 rows (it is " +
                                   std::to_string(resize.columns) + " by " + std::to_string(resize.rows) + ").";
        // Empty rows are skipped and the others joined with one blank, which gives back the
        // sentence if it was wrapped between words.
        const auto notice_shown = [&] {
            std::string text;
            for (const std::string& row : session().rows())
                if (!row.empty()) text += (text.empty() ? "" : " ") + row;
            return text;
        };
        ASSERT_TRUE(session().wait_until([&] { return notice_shown() == notice; })) << session().dump();
        // Typed while the notice stands. It is not typed again below, so its appearance behind the
        // question proves that it was kept.
        session().type("5");
        session().resize(80, 25);
    }
    // Half the spare space goes before the grid: for 100 by 30 that is 10 columns and 2 rows. The
    // small window has been set back to 80 by 25 by now, so its offsets are 0.
    const int left = fits ? (resize.columns - 80) / 2 : 0;
    const int top = fits ? (resize.rows - 25) / 2 : 0;
    const std::string title = std::string(to_size(left + 27), ' ') + "M.P.H.   TO   F.P.S.";
    ASSERT_TRUE(session().wait_for_row(2 + top, title)) << session().dump();
    if (fits) session().type("5");
    // The question starts at the grid's left edge, so only the offset stands in front of it. The
    // digit shows that the program takes keys again.
    const std::string answered = std::string(to_size(left), ' ') + question + " 5";
    EXPECT_TRUE(session().wait_until([&] {
        const std::vector<std::string> rows = session().rows();
        return std::find(rows.begin(), rows.end(), answered) != rows.end();
    })) << session().dump();
}

INSTANTIATE_TEST_SUITE_P(
    ToTooSmallOrLarger, ResizedWhileStopped,
    ::testing::Values(StoppedResize{"TstpTo60By20", SIGTSTP, 60, 20}, StoppedResize{"TstpTo100By30", SIGTSTP, 100, 30},
                      StoppedResize{"StopTo100By30", SIGSTOP, 100, 30}),
    [](const ::testing::TestParamInfo<StoppedResize>& info) { return std::string(info.param.name); });

// A session whose whole output is kept, to see what the program ever showed.
class LoggedRun : public ProgramInTerminal {
protected:
    // Process id and test name together make the name unique between processes and between the
    // tests of one process. It is ready before the test body runs, as logged() needs it.
    const std::string log = ::testing::TempDir() + "korvanex-log-" + std::to_string(getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
    // Removes the log on each way out of a test, failed assertions included.
    ~LoggedRun() override { std::remove(log.c_str()); }

    SessionOptions logged() {
        SessionOptions options;
        options.log_output_to = log;
        return options;
    }
    // Searches all output since the start, so text that was overwritten or cleared since is
    // counted too. The search goes on one character after each find, so overlapping occurrences
    // would count separately.
    std::size_t times_shown(const std::string& text) const {
        const std::string written = TmuxSession::written_to(log);
        std::size_t count = 0;
        for (auto at = written.find(text); at != std::string::npos; at = written.find(text, at + 1)) ++count;
        return count;
    }
    // To be called before times_shown(): it waits for the end, after which the program can show
    // nothing more.
    void expect_break_report() {
        const auto end = session().wait_for_end();
        ASSERT_TRUE(end) << session().dump();
        EXPECT_EQ(end->status, 0);
        // rfind with position 0 can match only at the start of the row, which makes it a test for
        // a prefix.
        EXPECT_EQ(session().row(menu_prompt_row + 1).rfind("*Break*", 0), 0U) << session().dump();
    }
};

// An empty answer is an illegal entry at the menu, so thirty Enters taken in order would show the
// message again and again. At most one is allowed: the break must overtake those still waiting.
TEST_F(LoggedRun, TheBreakKeyTypedBehindThirtyEntersEndsTheProgramAfterOneIllegalEntryAtMost) {
    start_at_menu(logged());
    session().keys(std::vector<std::string>(30, "Enter"));
    session().keys({"C-c"});
    expect_break_report();
    EXPECT_LE(times_shown("ILLEGAL ENTRY"), 1U);
}

// What was typed before the break must be dropped with it. The bare prompt shows that the 9 was
// not entered, and the log that the item's heading did not appear even for a moment.
TEST_F(LoggedRun, KeysTypedWithTheBreakDuringTheTitleNeverRunAnItem) {
    start(logged());
    ASSERT_TRUE(session().wait_for_row(4, std::string(32, ' ') + "KORVANEX")) << session().dump();
    session().type("9");
    session().keys({"Enter", "C-c"});
    expect_break_report();
    EXPECT_EQ(session().row(menu_prompt_row), menu_prompt);
    EXPECT_EQ(times_shown("M.P.H.   TO   F.P.S."), 0U);
}

TEST_F(ProgramInTerminal, EscThenADigitTypedAheadByHandAreBothKeys) {
    start();
    ASSERT_TRUE(session().wait_for_row(4, std::string(32, ' ') + "KORVANEX")) << session().dump();
    session().keys({"Escape"});
    // Sent at once, the 5 could be read together with the Esc as a single key with Alt, and the
    // digit would be missing from the prompt.
    std::this_thread::sleep_for(100ms);  // the pace of a hand, not a wait for the program
    session().type("5");
    EXPECT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("5"))) << session().dump();
}

struct Paste {
    std::string name;
    std::string text;
    std::string shown;  // the answer line as the terminal shows it afterwards
};

std::ostream& operator<<(std::ostream& out, const Paste& paste) { return out << paste.name; }

// Text pasted as UTF-8 into a session whose locale cannot show it.
class PasteInCLocale : public ProgramInTerminal, public ::testing::WithParamInterface<Paste> {};

TEST_P(PasteInCLocale, EveryCharacterIsOneCell) {
    SessionOptions options;
    options.locale = "C";
    start_at_menu(options);
    session().type(GetParam().text);
    EXPECT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row(GetParam().shown))) << session().dump();
    // The shown texts are plain ASCII, so their size in bytes is also their number of cells: A?B
    // puts the cursor in column 64.
    EXPECT_EQ(session().cursor().column, answer_column + static_cast<int>(GetParam().shown.size()));
}

// A character the PC set lacks is refused, as in every locale.
INSTANTIATE_TEST_SUITE_P(
    Utf8, PasteInCLocale,
    ::testing::Values(Paste{"ALetterOfThePcSet", "A\u00E9B", "A?B"}, Paste{"ACharacterItLacksIsRefused", "A\u20ACB", "AB"}),
    [](const ::testing::TestParamInfo<Paste>& info) { return info.param.name; });

// The environment's TERM differs from the terminal the keys really come from, so F10 has to be
// recognised by more than what the named entry says.
class F10UnderTerminalType : public ProgramInTerminal, public ::testing::WithParamInterface<std::string> {};

TEST_P(F10UnderTerminalType, EndsTheProgram) {
    SessionOptions options;
    options.environment = {"TERM=" + GetParam()};
    start_at_menu(options);
    session().keys({"F10"});
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end) << session().dump();
    EXPECT_EQ(end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(WhoseEntryNamesAnotherSequence, F10UnderTerminalType,
                         ::testing::Values("vt100", "ansi"));

// Grows the window in the middle of an answer and shrinks it again, typing one digit before and
// one during the larger size, so that a lost or doubled character would show in the line.
TEST_F(ProgramInTerminal, ResizingWhileAnAnswerIsTypedKeepsEverythingAndCentresTheGrid) {
    start_at_menu();
    session().type("1");
    ASSERT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("1")));

    session().resize(100, 30);
    const std::string surround(10, ' ');
    // In 100 by 30 the grid moves 10 columns to the right and 2 rows down, so the title goes from
    // row 2 to row 4.
    ASSERT_TRUE(session().wait_for_row(2 + 2, surround + menu_title)) << session().dump();
    EXPECT_EQ(session().row(menu_prompt_row + 2), surround + prompt_row("1"));
    const StyledPane large = session().styled();
    // The grid now covers columns 11 to 90 and rows 3 to 27. These cells lie outside it and must
    // be blue as well.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {2, 50}, {4, 5}, {28, 95}, {30, 100}})
        EXPECT_EQ(large.cell(row, column).style.background, ansi_blue) << row << "," << column;
    // The title's first letter: column 28 in the grid plus 10.
    EXPECT_EQ(large.cell(4, 38).glyph, "M");
    const CursorState cursor = session().cursor();
    EXPECT_EQ(cursor.row, menu_prompt_row + 2);
    // 61 for the start of the answer, 1 for the digit typed, 10 for the shift: column 72.
    EXPECT_EQ(cursor.column, answer_column + 1 + 10);

    session().type("0");
    ASSERT_TRUE(session().wait_for_row(menu_prompt_row + 2, surround + prompt_row("10"))) << session().dump();
    session().resize(80, 25);
    ASSERT_TRUE(session().wait_for_row(menu_prompt_row, prompt_row("10"))) << session().dump();
    EXPECT_EQ(session().row(2), menu_title);
    session().keys({"Enter"});
    // Only item 10 has this heading, so the program took both digits as one number and not just
    // what the screen showed.
    EXPECT_TRUE(session().wait_for_row(2, std::string(22, ' ') + "FEET PER SEC.   TO   M.P.H.")) << session().dump();
}

// Each kind of wait of the program: a number and a text question, a question
// that only waits for Enter (a number and a text one), and the timed pauses.
struct Wait {
    // Doubles as the GoogleTest name, unlike the texts in shows.
    std::string name;
    std::vector<std::string> answers;  // typed at the menu and after, each with Enter
    std::string shows;                 // the text on the wait's row
    bool pause;                        // a pause: the break is taken at the next question
};

std::ostream& operator<<(std::ostream& out, const Wait& wait) { return out << wait.name; }

class EveryWait : public ProgramInTerminal, public ::testing::WithParamInterface<Wait> {
protected:
    // The last row that holds the text, or 0.
    int row_showing(const std::string& text) {
        // Searches from the bottom up, so if a text occurs twice the latest row counts. The index
        // runs from the number of rows down to 1, which gives the row number directly and leaves 0
        // free for not found.
        const std::vector<std::string> rows = session().rows();
        for (std::size_t row = rows.size(); row > 0; --row)
            if (rows[row - 1].find(text) != std::string::npos) return static_cast<int>(row);
        return 0;
    }
};

// A resize redraws the grid centred with the wait going on; the break key
// then ends the run, at once at a question, at the next question after a pause.
TEST_P(EveryWait, GoesOnThroughAResizeAndEndsWithTheBreakKey) {
    const Wait& wait = GetParam();
    // The title pause is over by the time the menu stands, so that case must not wait for the
    // menu.
    if (wait.answers.empty() && wait.pause) start();
    else start_at_menu();
    for (const std::string& answer : wait.answers) {
        session().type(answer);
        session().keys({"Enter"});
    }
    ASSERT_TRUE(session().wait_for_text(wait.shows)) << session().dump();
    const int row = row_showing(wait.shows);
    // The full row is kept, because after the resize it has to come back unchanged except for the
    // blanks in front.
    const std::string shown = session().row(row);

    session().resize(100, 30);
    const std::string surround(10, ' ');
    // A pause runs out by itself, so its row may already have been replaced when the screen is
    // read; only the questions can be checked here.
    if (!wait.pause) {
        ASSERT_TRUE(session().wait_for_row(row + 2, surround + shown)) << session().dump();
    }
    session().keys({"C-c"});
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end) << session().dump();
    EXPECT_EQ(end->status, 0);
    // The last screen stays on the terminal given back, below the shell's rows.
    const int asked_row = row_showing(wait.pause ? menu_prompt : shown);
    // The row is looked up again instead of being worked out from the old one, since the output
    // given back at the end does not stand where the grid did.
    ASSERT_NE(asked_row, 0) << session().dump();
    EXPECT_EQ(session().row(asked_row + 1).substr(0, 7), "*Break*") << session().dump();
}

// The number of answers decides where the program waits: 9 alone stops at the item's question, 9
// and 60 at the one that follows its result. The answers 5 and 7 lead to a message shown for a
// time, after which the menu asks next.
INSTANTIATE_TEST_SUITE_P(
    NumberTextEnterAndPauses, EveryWait,
    ::testing::Values(Wait{"TextQuestion", {}, "ENTER NUMBER CORRESPONDING FORMULA DESIRED?", false},
                      Wait{"NumberQuestion", {"9"}, "WHAT IS THE SPEED IN M.P.H.?", false},
                      Wait{"QuestionForEnter", {"9", "60"}, "TO RETURN TO MENU HIT <ENTER> ?", false},
                      Wait{"TextQuestionForEnter", {"12"}, "PRESS <ENTER> TO CONTINUE...?", false},
                      Wait{"Delay", {"5", "7"}, "FIND A GOOD CALCULATOR", true},
                      Wait{"TitlePause", {}, "KORVANEX", true}),
    [](const ::testing::TestParamInfo<Wait>& info) { return info.param.name; });

// Sizes below 80 by 25, down to one where the notice needs several rows.
struct SmallWindow {
    int columns;
    int rows;
};

std::ostream& operator<<(std::ostream& out, SmallWindow window) { return out << window.columns << "x" << window.rows; }

class TooSmallAWindow : public ProgramInTerminal, public ::testing::WithParamInterface<SmallWindow> {
protected:
    // The notice's rows joined again, wherever it was wrapped.
    std::string notice_shown() {
        std::string text;
        for (const std::string& row : session().rows()) {
            if (row.empty()) continue;
            text += (text.empty() ? "" : " ") + row;
        }
        return text;
    }
};

// The keys typed during the notice must neither disturb it nor get lost: nothing is typed after
// the window has grown, yet item 9 opens.
TEST_P(TooSmallAWindow, ShowsAReadableNoticeAndHoldsTheKeysUntilItIsLargeEnough) {
    const SmallWindow window = GetParam();
    // The notice names the window's actual size, so the expected text is built for each case. It
    // also shows that the program noticed this very resize.
    const std::string notice = "Please make this window at least 80 columns by 25 rows (it is " +
                               std::to_string(window.columns) + " by " + std::to_string(window.rows) + ").";
    start_at_menu();
    session().resize(window.columns, window.rows);
    ASSERT_TRUE(session().wait_until([&] { return notice_shown() == notice; })) << session().dump();
    session().type("9");
    session().keys({"Enter"});
    EXPECT_EQ(notice_shown(), notice);
    session().resize(80, 25);
    EXPECT_TRUE(session().wait_for_row(2, std::string(27, ' ') + "M.P.H.   TO   F.P.S.")) << session().dump();
}

INSTANTIATE_TEST_SUITE_P(DownTo20By5, TooSmallAWindow,
                         ::testing::Values(SmallWindow{60, 20}, SmallWindow{40, 10}, SmallWindow{20, 5}),
                         [](const ::testing::TestParamInfo<SmallWindow>& info) {
                             // The list has no names of its own, so each is made from the size, as
                             // in 60x20.
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// A terminal type the program must turn down, with the exact line it has to give as the reason.
struct Refusal {
    std::string name;
    std::string term;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const Refusal& refusal) { return out << refusal.name; }

class UnusableTerminal : public ProgramInTerminal, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UnusableTerminal, GetsAOneLineMessageAndStatus2) {
    const Refusal& refusal = GetParam();
    SessionOptions options;
    options.environment = {"TERM=" + refusal.term};
    // Not start_at_menu(): the program is to end before it draws a menu, so waiting for the prompt
    // would only run out.
    start(options);
    const auto end = session().wait_for_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 2);
    // The message has to be the first row of the ordinary screen and complete, so nothing may have
    // been drawn before the program gave up.
    EXPECT_EQ(session().rows().at(0), refusal.message);
}

INSTANTIATE_TEST_SUITE_P(
    UnknownOrTooLimited, UnusableTerminal,
    ::testing::Values(
        Refusal{"Unknown", "no-such-terminal",
                "korvanex: the terminal type \"no-such-terminal\" (TERM) is not known"},
        Refusal{"Dumb", "dumb", "korvanex: the terminal type \"dumb\" cannot place the cursor on the screen"},
        Refusal{"Unset", "", "korvanex: TERM is not set, so the terminal's type is not known"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// Runs without tmux and without the fixture, as there is to be no terminal at all. The whole of
// standard error is compared, line end included, so a second line would fail. Status 2 is shared
// with the unusable terminal types and differs from the 1 of a fatal error.
TEST(ProgramWithoutTerminal, StandardInputThatIsNoTerminalGetsAOneLineMessageAndStatus2) {
    const DirectRun run = run_without_terminal();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.standard_error, "korvanex: standard input is not a terminal\n");
}

}  // namespace
}  // namespace korvanex::e2e
