/*
 * Feeds argument lists to read_command_line and compares the action, the values and the exact
 * wording of a refusal. Two tables share one check: accepted lines must give their values back
 * unchanged, refused ones must name the first problem. A third table holds case references that
 * must be turned down for their characters, their encoding or their length.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvanex {
namespace {

// One argument list and what must be read from it. The arguments are views of string literals,
// which live as long as the program.
struct CommandLineCase {
    std::vector<std::string_view> arguments;
    CommandLineAction action;
    // Empty when no record was asked for, which differs from a file name: "-" counts as a name
    // here.
    std::optional<std::string> record_file;
    std::string case_reference;
    std::string problem;
};

using enum CommandLineAction;

// The value starts after the first equals sign, so "--record=a=b" names "a=b". That form also
// takes a value that begins with dashes, which the form with a space refuses. Blanks and
// characters beyond ASCII in a case reference come back as given, and help wins over version
// though it stands second.
const std::vector<CommandLineCase> accepted = {
    {{}, run, std::nullopt, "", ""},
    {{"--record", "case.txt"}, run, "case.txt", "", ""},
    {{"--record=case.txt"}, run, "case.txt", "", ""},
    {{"--record=a=b"}, run, "a=b", "", ""},
    {{"--record=--odd"}, run, "--odd", "", ""},
    {{"--record", "-"}, run, "-", "", ""},
    {{"--case", "K-2026/117", "--record", "r.txt"}, run, "r.txt", "K-2026/117", ""},
    {{"--record", "r.txt", "--case=Unfall Süd \u2116 7"}, run, "r.txt", "Unfall Süd \u2116 7", ""},
    {{"--record", "r.txt", "--case", "\U0001F697 A-7"}, run, "r.txt", "\U0001F697 A-7", ""},
    {{"--record", "r.txt", "--case", "  K-7 "}, run, "r.txt", "  K-7 ", ""},
    {{"--help"}, show_help, std::nullopt, "", ""},
    {{"--version"}, show_version, std::nullopt, "", ""},
    {{"--version", "--help"}, show_help, std::nullopt, "", ""},
    {{"--record", "r.txt", "--help"}, show_help, "r.txt", "", ""},
};

// Option names must match in full, so "--rec" is unknown. A fault outweighs a request for help, as
// "--help stray" shows, and with two faults the earlier one is reported. Control bytes and quotes
// from the argument appear escaped in the message: byte 1B is written as the four characters \x1B.
const std::vector<CommandLineCase> refused = {
    {{"--bogus"}, refuse, {}, "", "unknown option '--bogus'"},
    {{"--bogus=1"}, refuse, {}, "", "unknown option '--bogus'"},
    {{"-r", "x"}, refuse, {}, "", "unknown option '-r'"},
    {{"--rec", "x"}, refuse, {}, "", "unknown option '--rec'"},
    {{"stray"}, refuse, {}, "", "unexpected argument 'stray'"},
    {{"-"}, refuse, {}, "", "unexpected argument '-'"},
    {{"--record", "r.txt", "extra"}, refuse, {}, "", "unexpected argument 'extra'"},
    {{"--help", "stray"}, refuse, {}, "", "unexpected argument 'stray'"},
    {{"--help=yes"}, refuse, {}, "", "--help takes no value"},
    {{"--version=2"}, refuse, {}, "", "--version takes no value"},
    {{"--record"}, refuse, {}, "", "--record needs a file name"},
    {{"--record="}, refuse, {}, "", "--record needs a file name"},
    {{"--record", ""}, refuse, {}, "", "--record needs a file name"},
    {{"--record", "--case", "7"}, refuse, {}, "", "--record needs a file name"},
    {{"--record", "r.txt", "--case"}, refuse, {}, "", "--case needs a text"},
    {{"--record", "a", "--record", "b"}, refuse, {}, "", "--record is given more than once"},
    {{"--record", "a", "--case", "1", "--case", "2"}, refuse, {}, "", "--case is given more than once"},
    {{"--case", "7"}, refuse, {}, "", "--case needs --record, or its text goes nowhere"},
    {{"--bogus", "--record"}, refuse, {}, "", "unknown option '--bogus'"},
    {{"--\x1b]0;x\a"}, refuse, {}, "", "unknown option '--\\x1B]0;x\\x07'"},
    {{"it's\n"}, refuse, {}, "", "unexpected argument 'it\\'s\\x0A'"},
};

// A case reference and the whole message its refusal must give.
struct RefusedCaseReference {
    std::string_view text;
    std::string problem;
};

// The common end of the messages about a forbidden character; the code point in front of it
// differs from row to row.
const std::string forging = ", a control, line-break or direction character";

// Each must be refused: a line break could forge the head of an entry, a
// direction control disguise it, and what is not UTF-8 would spoil the
// record's text. The rule itself is the console's; here the command line
// must apply it, and never cut a text down.
const std::vector<RefusedCaseReference> unclean_case_references = {
    {"7\nDATE: 2020-01-01", "--case may not hold U+000A" + forging},
    {"bell\a", "--case may not hold U+0007" + forging},
    {"\x1b[2J", "--case may not hold U+001B" + forging},
    {"nel\u0085", "--case may not hold U+0085" + forging},
    {"7\u2028Case: forged", "--case may not hold U+2028" + forging},
    {"7\u2029", "--case may not hold U+2029" + forging},
    {"\u202E" "CR 118", "--case may not hold U+202E" + forging},
    {"CR\u2067" "118", "--case may not hold U+2067" + forging},
    {"CR\u200F", "--case may not hold U+200F" + forging},
    {"latin1 \xfc", "--case must be UTF-8 text"},
    {"surrogate \xed\xa0\x80", "--case must be UTF-8 text"},
    {"cut \xe2\x82", "--case must be UTF-8 text"},
    {"123456789012345678901234567890123456789012345678901234567890123456789012345678901",
     "--case may hold at most 80 characters"},
};

void expect_read(const CommandLineCase& expected) {
    const CommandLine line = read_command_line(expected.arguments);
    std::string shown;
    // The arguments are joined so that a failure in the table loop shows which command line it
    // belongs to.
    for (std::string_view argument : expected.arguments) shown += std::string(argument) + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(line.action, expected.action);
    EXPECT_EQ(line.problem, expected.problem);
    // A refused line is judged by its action and problem alone; the record file and case reference
    // in its table row are not compared.
    if (expected.action == refuse) return;
    EXPECT_EQ(line.record_file, expected.record_file);
    EXPECT_EQ(line.case_reference, expected.case_reference);
}

TEST(CommandLine, OptionsWithTheirValuesAfterASpaceOrAnEqualsSign) {
    for (const CommandLineCase& expected : accepted) expect_read(expected);
}

TEST(CommandLine, RefusesNamingTheFirstProblem) {
    for (const CommandLineCase& expected : refused) expect_read(expected);
}

TEST(CommandLine, RefusesACaseReferenceThatCouldForgeOrDisguiseAnEntry) {
    for (const RefusedCaseReference& reference : unclean_case_references) {
        // A valid --record goes first, because --case without it is refused for that reason and
        // the text itself would not be what the test sees.
        const std::vector<std::string_view> arguments = {"--record", "r.txt", "--case", reference.text};
        const CommandLine line = read_command_line(arguments);
        EXPECT_EQ(line.action, refuse) << reference.text;
        EXPECT_EQ(line.problem, reference.problem) << reference.text;
    }
}

}  // namespace
}  // namespace korvanex
