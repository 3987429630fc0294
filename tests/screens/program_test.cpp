// The screens inside the whole program: the zero-input guards and the other
// reset-and-menu endings draw the menu at once, and a failing operation ends
// the run with its report.

#include <ostream>
#include <string>

#include "screen_test_support.h"

namespace korvanex::testing {
namespace {

// For a blank row find_last_not_of() returns npos, and npos + 1 wraps to 0, so erase() empties the
// text.
std::string trimmed_row(const Snapshot& screen, int row) {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class ScreenEndingAtTheMenu : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenEndingAtTheMenu, DrawsTheMenuWithoutAnotherKey) {
    // A run without keys stops at the menu and supplies the page to compare with, so the test
    // needs no copy of the menu text.
    const std::string first_menu = run_whole_program("").screen.text();
    const ProgramRun run = run_whole_program(GetParam());
    // Not ended means the program is waiting at the menu for its next key.
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.screen.text(), first_menu);
}

// The first number picks the menu item and the rest answers its questions. With
// "4\r50\r-10\r-.2\r" the fall screen computes 50 * -.2 + 10 = 0 and aborts, so no return prompt
// asks for one more Enter.
INSTANTIATE_TEST_SUITE_P(Keys, ScreenEndingAtTheMenu,
                         ::testing::Values("1\rY\r30\r0\r", "7\r0\r40\r", "8\r0\r30\r", "2\rY\r100\r0\r",
                                           "6\r0\r5\r", "3\r5\r5\r", "4\r50\r-10\r-.2\r", "5\r7\r", "5\r\r",
                                           "11\r\r\r\rNO\r0\r", "11\r\r\r\rYES\r6000\r0\r",
                                           "11\r\r\r\rNO\r3000\r6000\r1\r", "12\r\r0\r", "12\r\r3000\r0\r",
                                           "12\r\r3000\r2000\r.7\r50\r50\r40\r40\r10\r0\r\r", "9\r100\r5\r"));

// -.7 * 100 is negative and fails at the root. Unlike ScreenTest::failure(), which catches the
// error itself, this goes through the program's own handling, so the layout of the report and the
// exit status are tested too.
TEST(FatalErrorInAScreen, ReportsBelowAnEmptyRowAndEndsWithStatusOne) {
    const ProgramRun run = run_whole_program("1\rN\r-.7\r100\r");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(trimmed_row(run.screen, 11), "WHAT WAS THE LENGTH OF THE ACCIDENT SKID? 100");
    EXPECT_EQ(trimmed_row(run.screen, 12), "");
    EXPECT_EQ(trimmed_row(run.screen, 13), "Illegal function call at address 0008:0005");
    EXPECT_EQ(trimmed_row(run.screen, 14), "");
    EXPECT_EQ(run.screen.cursor, (Position{15, 1}));
}

// The report row depends on how far the screen had got when it failed, so each case names its own.
struct Failure {
    const char* keys;
    int report_row;
    const char* report;
};

// Names each case by its keys, with Enter shown as "\r".
void PrintTo(const Failure& failure, std::ostream* out) { *out << ::testing::PrintToString(failure.keys); }

class FatalErrorReport : public ::testing::TestWithParam<Failure> {};

TEST_P(FatalErrorReport, NamesTheErrorAndTheAddressOfTheFailingOperation) {
    const ProgramRun run = run_whole_program(GetParam().keys);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    const std::string report = trimmed_row(run.screen, GetParam().report_row);
    EXPECT_EQ(report, GetParam().report);
}

// For item 8, 1.31E+19 squared is 1.7161E+38, too large for the program's numbers. The addresses
// are compared as literal text, so a change in what an operation reports has to be made here as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalErrorReport,
    ::testing::Values(Failure{"8\r.75\r1.31E+19\r", 9, "Overflow at address 0008:0007"},
                      Failure{"7\r1.31E+19\r40\r", 11, "Overflow at address 0008:0001"},
                      Failure{"2\rN\r-300\r.7\r", 15, "Illegal function call at address 0009:0007"},
                      Failure{"6\r1.31E+19\r5\r", 15, "Overflow at address 0009:0001"},
                      Failure{"3\r5\r50\r", 9, "Illegal function call at address 000A:0002"},
                      Failure{"4\r40\r100\r2\r", 14, "Illegal function call at address 000A:0007"},
                      Failure{"5\r2\r1.31E+19\r1\r", 8, "Overflow at address 000B:0001"},
                      Failure{"11\r\r\r\rNO\r-3000\r6000\r", 9, "Illegal function call at address 000C:0005"},
                      Failure{"12\r\r3000\r2000\r-.7\r50\r50\r40\r40\r10\r0\r", 5,
                              "Illegal function call at address 000D:0014"}));

// Each failing operation stands on its own line, so two operations of one
// screen report two addresses.
TEST(FatalErrorInAScreen, TellsTheFailingOperationsOfOneScreenApart) {
    const ProgramRun squaring = run_whole_program("8\r.75\r1.31E+19\r");
    const ProgramRun rooting = run_whole_program("1\rN\r-.7\r100\r");
    // The cuts drop "Overflow at address " with 20 characters and "Illegal function call at
    // address " with 33. Without them the differing messages alone would satisfy the check. A row
    // shorter than its cut makes substr() throw, which also fails the test.
    EXPECT_NE(trimmed_row(squaring.screen, 9).substr(20), trimmed_row(rooting.screen, 13).substr(33));
}

}  // namespace
}  // namespace korvanex::testing
