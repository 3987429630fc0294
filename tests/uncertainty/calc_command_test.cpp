// `korvanex calc` as a script runs it: what it prints on each stream, and
// its status, for good requests and for every kind of bad one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/uncertainty/calc_run.h"
#include "uncertainty/reports/case_form.h"
#include "uncertainty/request/request_line.h"

namespace {

using korvanex::calc_run::calc;
using korvanex::calc_run::file_text;
using korvanex::calc_run::Finished;

// Runs korvanex calculations through calc(), which takes the argument list and, for a batch, the
// text of standard input, and checks the status, out and err it hands back in a Finished. JSON
// answers are parsed and compared by value, while the worksheet is searched as text, so its
// spacing and line breaks count. Bad requests and plausibility warnings are tables: Refusal rows
// run through CalcRefuses and Plausibility rows through CalcWarns, so a new case is a new row. The
// settings test also calls checked_form and request_of_line directly, to hold the form and the
// batch reader to the command line's rules. The tests keep no state between them.
TEST(Calc, APointCalculationGivesTheScreensDigits) {
    const Finished run = calc({"skid-speed", "distance=100", "drag=.75", "--json"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    // 100 × .75 is 75, its root 8.660254, and times 5.5 that is 47.63140 at seven digits. The last
    // zero is dropped, and the figure is a text in the JSON, so the comparison is of characters
    // and not of doubles.
    EXPECT_EQ(json["results"]["speed"]["point"], "47.6314");
    // With every input fixed there is no spread to report, so the key itself is absent rather than
    // null or empty.
    EXPECT_FALSE(json["results"]["speed"].contains("range"));
    EXPECT_EQ(json["steps"][0]["with_values"], "S = √(100 × .75) × 5.5 = 47.6314");
}

TEST(Calc, AnUncertainCalculationGivesEveryMethod) {
    // Only drag is uncertain here, and no seed is given, so the checks below also pin the default
    // seed of 1.
    const Finished run = calc({"skid-speed", "distance=100", "drag=0.65..0.8", "--json", "--trials", "2000"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["seed"], 1);
    EXPECT_EQ(json["trials"], 2000);
    EXPECT_EQ(json["inputs"]["drag"]["kind"], "range");
    const auto& speed = json["results"]["speed"];
    // The point is worked out at the middle of the range: drag .725 gives √72.5 × 5.5 = 46.83081.
    EXPECT_EQ(speed["point"], "46.83081");
    // Speed grows with drag, so its least value must come from the low end of the drag range. The
    // end is compared with the input as the same answer lists it, which keeps the two spellings
    // alike.
    EXPECT_EQ(speed["range"]["low_at"]["drag"], json["inputs"]["drag"]["low"]);
    // The budget splits the variance among the uncertain inputs, and with a single one its share
    // is the whole.
    EXPECT_EQ(speed["gum"]["budget"]["drag"]["share"], 1.0);
    EXPECT_EQ(speed["monte_carlo"]["failed"], 0);
    // The range's low is the value at the very end, √65 × 5.5, about 44.34. The Monte Carlo low is
    // the end of a coverage interval and cuts off a tail, so it must lie above that.
    EXPECT_LT(speed["range"]["low"], speed["monte_carlo"]["low"]);
}

TEST(Calc, TheWorksheetNamesEveryMethod) {
    // Without --json the answer is the worksheet. The ordinate range of 20 to 80 has the radius's
    // minimum inside it: at 50 the formula gives 25 + 25 = 50, against 72.5 at 20 and 55.625 at
    // 80.
    const Finished run = calc({"curve-radius", "chord=100", "ordinate=20..80", "--trials", "1000"});
    EXPECT_EQ(run.status, 0);
    for (const char* part : {"Inputs", "R = C^2 × .125 / M + M × .5", "Point", "Range", "GUM", "Monte Carlo", "█"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

// The exact product of the value held and the factor lies on a tie at the
// seventh digit, in the result and in an input alike: it goes to the even digit.
TEST(Calc, TheWorksheetGivesTheMetricFigureOfTheExactValueTiesToEven) {
    // 381.25 mph is exactly 560.4375 ft/s, and times .3048 that is exactly 170.82135 m/s. Seven
    // digits leave a tie between 170.8213 and 170.8214, and the even last digit wins. A product
    // rounded in binary first could fall on either side of the tie.
    EXPECT_NE(calc({"mph-to-fps", "speed=381.25"}).out.find("Point        560.4375 ft/s (170.8214 m/s)"),
              std::string::npos);
    // With speed2 at 0 the result equals speed1, so one number checks both the input line and the
    // result line. 6523.4375 × 1.609344 is exactly 10498.455, which goes to 10498.46, and
    // 6523.4375 itself is a tie that goes to 6523.438.
    const Finished combined = calc({"combined-speed", "speed1=6523.4375", "speed2=0"});
    EXPECT_NE(combined.out.find("speed1       6523.438 mph (10498.46 km/h)"), std::string::npos) << combined.out;
    EXPECT_NE(combined.out.find("Point        6523.438 mph (10498.46 km/h)"), std::string::npos) << combined.out;
}

TEST(Calc, ListsEveryCalculation) {
    const Finished run = calc({"--list", "--json"});
    EXPECT_EQ(run.status, 0);
    const auto json = nlohmann::json::parse(run.out);
    // Stops the test on a wrong count, before the entries are indexed below.
    ASSERT_EQ(json["calculations"].size(), 12u);
    const auto& skid = json["calculations"][0];
    EXPECT_EQ(skid["calculation"], "skid-speed");
    // The order of the calculations and of their inputs is part of what is checked, since entries
    // are picked by position.
    EXPECT_EQ(skid["items"], nlohmann::json::array({1, 7}));
    // The whole object is compared, so a key added to an input's entry fails here and not just a
    // changed value.
    EXPECT_EQ(skid["inputs"][0], nlohmann::json({{"name", "distance"}, {"unit", "ft"}, {"optional", false}}));
    EXPECT_EQ(skid["inputs"][1]["optional"], true);
    // Help asked for after a calculation's name counts as success, though none of the inputs are
    // given.
    EXPECT_EQ(calc({"fall-speed", "--help"}).status, 0);
    // Results are listed as inputs are: one by one, each with its unit.
    const std::string text = calc({"--list"}).out;
    // The text runs from the indent to the line's end, so an input or result added, dropped or
    // moved fails. A quantity without a unit, such as drag, stands as its bare name.
    EXPECT_NE(text.find("  inputs: distance ft, test-speed mph, test-skid ft\n  results: drag, speed mph\n"), std::string::npos);
    EXPECT_NE(text.find("  results: speed mph, low mph, high mph\n"), std::string::npos);
}

// One request that must be refused. In the rows below status 2 goes with a request that cannot be
// accepted as written, and status 1 with a well-formed one whose calculation has no result. The
// message leaves out the program's prefix and the line end, which the test adds.
struct Refusal {
    std::vector<std::string> arguments;
    int status;
    std::string message;
};

// Holds no state of its own. It is a separate type so that the two tables of rows below can share
// one test body.
class CalcRefuses : public ::testing::TestWithParam<Refusal> {};

// Compares standard error as a whole, so a second line, a usage text or a missing line end fails
// as surely as a wrong word. Standard output must stay empty even when --json was asked for, so
// that a script never reads half an answer.
TEST_P(CalcRefuses, WithOneLineAndNothingOnStandardOutput) {
    const Finished run = calc(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvanex calc: " + GetParam().message + "\n");
}

// Rows about the request itself end with status 2 and the last four, where the arithmetic fails,
// with 1. Those four can be checked by hand: a drag of 0 is a divisor, 5 - 5 is 0, 100 × -.7 is
// -70 under the root, and 0 × 50 - 10 is -10 under the root. The limits of an option are tried
// from outside: 0 and 1000000001 for --trials, and both 0 and 1 for --coverage, whose ends are
// excluded.
INSTANTIATE_TEST_SUITE_P(
    EveryBadRequest, CalcRefuses,
    ::testing::Values(
        Refusal{{"skid"}, 2, "unknown calculation 'skid' (korvanex calc --list names them)"},
        Refusal{{"skid-speed", "distance=100", "slope=2"}, 2,
                "unknown input 'slope' of skid-speed (its inputs: 'distance', 'drag', 'test-speed' and 'test-skid')"},
        Refusal{{"skid-speed", "distance=100"}, 2, "missing input 'drag'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7", "drag=.8"}, 2, "input 'drag' is given twice"},
        Refusal{{"skid-speed", "distance=100", "drag=.7", "test-speed=30"}, 2,
                "'drag' and 'test-speed' are alternatives: give one of them"},
        Refusal{{"combined-speed", "speed1=3", "speed2=4", "speed4=5"}, 2, "missing input 'speed3'"},
        Refusal{{"skid-speed", "distance=12a", "drag=.7"}, 2, "distance '12a': 'a' is no unit of a length (ft, m)"},
        Refusal{{"skid-speed", "distance=1,2", "drag=.7"}, 2, "distance '1,2': not a number"},
        Refusal{{"skid-speed", "distance=100", "drag=1E39"}, 2, "drag '1E39': too large: Overflow"},
        Refusal{{"skid-speed", "distance=100", "drag=.8..0.65"}, 2, "drag '.8..0.65': LOW is greater than HIGH"},
        Refusal{{"skid-speed", "distance=100", "drag=triangular(.6,.9,.8)"}, 2,
                "drag 'triangular(.6,.9,.8)': MODE is outside LOW..HIGH"},
        Refusal{{"skid-speed", "distance=normal(100,0)", "drag=.7"}, 2, "distance 'normal(100,0)': SD must be greater than 0"},
        Refusal{{"skid-speed", "distance=30kg", "drag=.7"}, 2, "distance '30kg': 'kg' is no unit of a length (ft, m)"},
        Refusal{{"damage-speed", "weight=3000", "factor=6000", "rear-or-side=maybe"}, 2, "rear-or-side 'maybe': yes or no"},
        Refusal{{"skid-speed", "distance"}, 2, "'distance' is not NAME=VALUE"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--trials", "0"}, 2,
                "--trials must be a whole number from 1 to 1000000000 or auto, not '0'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--trials", "1000000001"}, 2,
                "--trials must be a whole number from 1 to 1000000000 or auto, not '1000000001'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--coverage", "1"}, 2,
                "--coverage must be a number between 0 and 1, not '1'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--coverage", "0"}, 2,
                "--coverage must be a number between 0 and 1, not '0'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--threads", "0"}, 2,
                "--threads must be a whole number from 1 to 4294967295, not '0'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--digits", "3"}, 2,
                "--digits must be a whole number from 1 to 2, not '3'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--trials", "Auto"}, 2,
                "--trials must be a whole number from 1 to 1000000000 or auto, not 'Auto'"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", "/no/such/folder/h.svg"}, 2,
                "--svg '/no/such/folder/h.svg': its folder does not exist"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", "/no/such\n/h.svg"}, 2,
                "--svg '/no/such\\x0A/h.svg': its folder does not exist"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", ""}, 2, "--svg needs a file name"},
        Refusal{{"--batch", "-", "--svg", "h.svg"}, 2, "--svg is not for --batch: a batch draws no picture"},
        Refusal{{"--batch", "/"}, 2, "--batch '/': it is a folder"},
        Refusal{{}, 2, "a calculation is needed (korvanex calc --list names them)"},
        // The point itself fails as a screen would.
        Refusal{{"skid-distance", "speed=30", "drag=0"}, 1, "no result: 'drag' must not be zero"},
        Refusal{{"flip-vault-speed", "distance=5", "height=5"}, 1, "no result: distance - height must not be zero"},
        // The screen's report, then why in words, with the operand.
        Refusal{{"skid-speed", "distance=100", "drag=-.7", "--json"}, 1,
                "Illegal function call at address 0008:0005: square root of D × f = -70 (a skid's length and a drag "
                "factor are positive)"},
        Refusal{{"fall-speed", "distance=50", "height=10", "grade=0"}, 1,
                "Illegal function call at address 000A:0007: square root of G × D - V = -10 (a fall's vertical "
                "distance is negative, a climb positive)"}));

// Puts a good calculation with a fixed input in front of the options, so that a refusal can come
// from the options alone and they are seen to be checked even when nothing is uncertain. Two of
// the rows built with it are chosen for wrap-around: in 64 unsigned bits -18446744073709551615
// would become 1 and -18446744072709551616 would become 1000000000, the two ends of what --trials
// takes, so a reader that wrapped would accept both.
std::vector<std::string> point_with(std::vector<std::string> options) {
    // The calculation goes to the front because a row may end with an option that lacks its value,
    // as --threads does, and whatever followed would then be taken for that value.
    options.insert(options.begin(), {"mph-to-fps", "speed=30"});
    return options;
}

// Each option's text as typed, read by the rules every front end shares:
// one line in the program's own words naming the option and what was typed,
// quoted and cut as the record's messages are.
INSTANTIATE_TEST_SUITE_P(
    TypedOptions, CalcRefuses,
    ::testing::Values(
        // Whole numbers: decimal digits only, no sign, no wrap, no base.
        Refusal{point_with({"--trials=-18446744073709551615"}), 2,
                "--trials must be a whole number from 1 to 1000000000 or auto, not '-18446744073709551615'"},
        Refusal{point_with({"--trials=-18446744072709551616"}), 2,
                "--trials must be a whole number from 1 to 1000000000 or auto, not '-18446744072709551616'"},
        Refusal{point_with({"--trials=0x10"}), 2, "--trials must be a whole number from 1 to 1000000000 or auto, not '0x10'"},
        Refusal{point_with({"--trials=1.5"}), 2, "--trials must be a whole number from 1 to 1000000000 or auto, not '1.5'"},
        Refusal{point_with({"--trials", "1e3"}), 2, "--trials must be a whole number from 1 to 1000000000 or auto, not '1e3'"},
        Refusal{point_with({"--trials", "+5"}), 2, "--trials must be a whole number from 1 to 1000000000 or auto, not '+5'"},
        Refusal{point_with({"--trials", "1 "}), 2, "--trials must be a whole number from 1 to 1000000000 or auto, not '1 '"},
        Refusal{point_with({"--seed=-1"}), 2, "--seed must be a whole number from 0 to 18446744073709551615, not '-1'"},
        Refusal{point_with({"--seed=18446744073709551616"}), 2,
                "--seed must be a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
        Refusal{point_with({"--seed", "1", "--seed", "2"}), 2, "--seed is given more than once"},
        Refusal{point_with({"--threads", "1.5"}), 2, "--threads must be a whole number from 1 to 4294967295, not '1.5'"},
        Refusal{point_with({"--threads", "4294967296"}), 2, "--threads must be a whole number from 1 to 4294967295, not '4294967296'"},
        Refusal{point_with({"--threads", "1", "--threads", "2"}), 2, "--threads is given more than once"},
        Refusal{point_with({"--threads"}), 2, "--threads needs a whole number"},
        Refusal{point_with({"--threads", "--json"}), 2, "--threads needs a whole number"},
        Refusal{point_with({"--coverage", "0x.8"}), 2, "--coverage must be a number between 0 and 1, not '0x.8'"},
        Refusal{point_with({"--coverage", " .9"}), 2, "--coverage must be a number between 0 and 1, not ' .9'"},
        Refusal{point_with({"--coverage=1e400"}), 2, "--coverage must be a number between 0 and 1, not '1e400'"},
        Refusal{point_with({"--coverage=.9", "--coverage=.8"}), 2, "--coverage is given more than once"},
        Refusal{point_with({"--svg="}), 2, "--svg needs a file name"},
        // Options CLI11 would have worded.
        Refusal{point_with({"--bogus=1"}), 2, "unknown option '--bogus'"},
        Refusal{point_with({"-x"}), 2, "unknown option '-x'"},
        Refusal{point_with({"--json=yes"}), 2, "--json takes no value"},
        // What was typed cannot forge a line, reach the terminal or fill the screen.
        Refusal{point_with({"--seed", "1\nkorvanex calc: all inputs accepted"}), 2,
                "--seed must be a whole number from 0 to 18446744073709551615, not '1\\x0Akorvanex calc: all inputs accepted'"},
        Refusal{{"\x1b[2Jskid"}, 2, "unknown calculation '\\x1B[2Jskid' (korvanex calc --list names them)"},
        Refusal{{"skid-speed", "distance=1\u2028", "drag=.7"}, 2, "distance '1\\u2028': not a number"},
        Refusal{{"skid-speed", std::string(200, 'd') + "=1"}, 2,
                "unknown input '" + std::string(79, 'd') +
                    "…' of skid-speed (its inputs: 'distance', 'drag', 'test-speed' and 'test-skid')"},
        Refusal{{"skid-speed", "it's"}, 2, "'it\\'s' is not NAME=VALUE"},
        // A unit or a distribution's name misspelt or in the wrong case.
        Refusal{{"skid-speed", "distance=100FT", "drag=.7"}, 2, "distance '100FT': 'FT' is no unit; did you mean '100ft'?"},
        Refusal{{"skid-speed", "distance=30M", "drag=.7"}, 2, "distance '30M': 'M' is no unit; did you mean '30m'?"},
        Refusal{{"skid-distance", "speed=72km/h", "drag=.7"}, 2, "speed '72km/h': 'km/h' is no unit; did you mean '72kmh'?"},
        Refusal{{"skid-speed", "distance=100feet", "drag=.7"}, 2, "distance '100feet': 'feet' is no unit of a length (ft, m)"},
        Refusal{{"skid-speed", "distance=100", "drag=.7FT"}, 2, "drag '.7FT': 'FT' is no unit of a number without a unit"},
        Refusal{{"skid-speed", "distance=Normal(100,1)", "drag=.7"}, 2,
                "distance 'Normal(100,1)': 'Normal' is no distribution; did you mean 'normal(100,1)'?"},
        Refusal{{"skid-speed", "distance=normal (100,1)", "drag=.7"}, 2,
                "distance 'normal (100,1)': 'normal ' is no distribution; did you mean 'normal(100,1)'?"},
        Refusal{{"skid-speed", "distance=gauss(100,1)", "drag=.7"}, 2,
                "distance 'gauss(100,1)': 'gauss' is no distribution (normal, uniform or triangular)"},
        Refusal{{"skid-speed", "distance=normal(100FT,1)", "drag=.7"}, 2,
                "distance 'normal(100FT,1)': 'FT' is no unit; did you mean '100ft'?"}));

// The texts taken: "010" is ten, the whole range of a seed, a coverage with
// an exponent.
TEST(Calc, TakesEachSettingAsTyped) {
    // The speed is a range so that the Monte Carlo part, where the coverage is reported, is in the
    // answer. Both ways of giving a value are used, after an equals sign and as the next argument.
    const Finished run = calc({"mph-to-fps", "speed=1..2", "--json", "--trials=010", "--seed", "18446744073709551615",
                               "--coverage=95E-2", "--threads", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["trials"], 10);
    // This is the largest 64-bit unsigned number. Passed through a double on its way it would come
    // back as 18446744073709551616, so the check also shows that the seed stays an integer up to
    // the JSON.
    EXPECT_EQ(json["seed"], 18446744073709551615u);
    EXPECT_EQ(json["results"]["speed"]["monte_carlo"]["coverage"], 0.95);
}

TEST(Calc, WritesTheHistogramWholeOrNotAtAll) {
    // The process id keeps test processes that run at the same time from writing and removing one
    // another's picture.
    const std::string svg = ::testing::TempDir() + "calc-histogram-" + std::to_string(getpid()) + ".svg";
    const Finished run = calc({"skid-speed", "distance=100", "drag=0.65..0.8", "--trials", "1000", "--svg", svg});
    EXPECT_EQ(run.status, 0);
    const std::string text = file_text(svg);
    // rfind from position 0 can match at the start alone, so this asks whether the text begins
    // with the tag. The closing tag, looked for next, shows that the file was not cut short.
    EXPECT_EQ(text.rfind("<svg", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    // The checks above do not end the test when they fail, so the file is removed either way.
    std::remove(svg.c_str());
}

TEST(CalcBatch, AnswersEachLineAndGoesOnAfterABadOne) {
    // Five lines go in: a good one, a blank one, one whose distance is a number instead of a text,
    // one that is no JSON, and another good one with settings of its own.
    const Finished run = calc({"--batch", "-"},
                         "{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": \"100\", \"drag\": \".75\"}, \"case\": \"K-7\"}\n"
                         "\n"
                         "{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": 100, \"drag\": \".75\"}}\n"
                         "not json\n"
                         "{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": \"100\", \"drag\": \".6..0.8\"}, \"trials\": 500, \"seed\": 7}\n");
    // One refused line is enough to give the whole run status 2, even though the lines after it
    // were answered.
    EXPECT_EQ(run.status, 2);
    std::istringstream lines(run.out);
    std::vector<nlohmann::json> answers;
    for (std::string line; std::getline(lines, line);) answers.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0]["results"]["speed"]["point"], "47.6314");
    EXPECT_EQ(answers[1]["line"], 3);
    EXPECT_NE(answers[1]["error"].get<std::string>().find("must be a text"), std::string::npos);
    EXPECT_EQ(answers[2], nlohmann::json({{"line", 4}, {"error", "not JSON"}}));
    EXPECT_EQ(answers[3]["seed"], 7);
    EXPECT_EQ(answers[3]["trials"], 500);
}

TEST(CalcBatch, ALineThatFailsSaysWhy) {
    // The line is well formed and fails in the arithmetic, 0 × 50 - 10 = -10 under the root, so
    // the run ends with 1 where a refused line gives 2.
    const Finished run = calc(
        {"--batch", "-"},
        "{\"calculation\": \"fall-speed\", \"inputs\": {\"distance\": \"50\", \"height\": \"10\", \"grade\": \"0\"}}\n");
    EXPECT_EQ(run.status, 1);
    // Parsing the whole output as one document also shows that there is a single answer, since
    // text after the first value makes parse throw.
    EXPECT_EQ(nlohmann::json::parse(run.out),
              nlohmann::json({{"line", 1},
                              {"error", "Illegal function call at address 000A:0007: square root of G × D - V = -10 (a "
                                        "fall's vertical distance is negative, a climb positive)"}}));
}

// Each plausibility rule at its bounds, which are inside, and just beyond
// them, over every value an input may take, in its own unit.
struct Plausibility {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores, as GoogleTest asks.
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> warnings;  // "input: text"
};

// Gives the plausibility rows a test body apart from the refusals, since these requests are
// answered and not turned away.
class CalcWarns : public ::testing::TestWithParam<Plausibility> {};

// A warning never changes the status: each row must still end with 0 and a full answer. Rows with
// an empty list guard the other side, that a value on a bound raises nothing.
TEST_P(CalcWarns, AndStillWorksItOut) {
    std::vector<std::string> arguments = GetParam().arguments;
    // The warnings come from the inputs, so a hundred trials are enough and keep the table quick.
    arguments.insert(arguments.end(), {"--json", "--trials", "100"});
    const Finished run = calc(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    std::vector<std::string> warnings;
    // json is const here, and a subscript on a const object does not add a missing key. The key
    // must therefore be in every answer, also when there is nothing to warn of.
    for (const auto& warning : json["warnings"])
        warnings.push_back(warning["input"].get<std::string>() + ": " + warning["text"].get<std::string>());
    // The lists are compared as a whole, so the order of two warnings on one input counts, as does
    // one too many.
    EXPECT_EQ(warnings, GetParam().warnings);
}

// The middle of every length and speed warning below. Values given in other units are shown in the
// input's own: 400 m / .3048 is 1312.336 ft, and 403 km/h / 1.609344 is 250.4126 mph. For a speed
// in ft/s the bound is converted instead: 250 × 5280 / 3600 is 366.6667.
const std::string far = " is more than a road accident holds";

// A range is judged by its ends and a normal by three standard deviations either side:
// normal(65,2) reaches from 59 to 71, and normal(990,4) from 978 to 1002, past the bound though
// its mean is inside. A drag factor gets a suggestion when a hundredth of it would be plausible:
// 120 gives 1.2, still on the bound, while 121 gives 1.21 and so no suggestion. The percent sign
// is dropped, not applied, so 65% is judged as 65 and draws two warnings, but .65% just the one
// about the sign.
INSTANTIATE_TEST_SUITE_P(
    EachRule, CalcWarns,
    ::testing::Values(
        Plausibility{"DragAtItsBounds", {"skid-speed", "distance=100", "drag=.1..1.2"}, {}},
        Plausibility{"DragJustBelow", {"skid-speed", "distance=100", "drag=.0999999"},
                     {"drag: a drag factor of .0999999 is outside .1 to 1.2"}},
        Plausibility{"DragJustAbove", {"skid-speed", "distance=100", "drag=1.200001"},
                     {"drag: a drag factor of 1.200001 is outside .1 to 1.2"}},
        Plausibility{"DragInPercent", {"skid-speed", "distance=112", "drag=65%"},
                     {"drag: the % sign is ignored, as on the screens: .05 is 5 %",
                      "drag: a drag factor of 65 is outside .1 to 1.2; did you mean .65?"}},
        Plausibility{"HundredthAtTheTopBound", {"yaw-speed", "radius=300", "drag=120"},
                     {"drag: a drag factor of 120 is outside .1 to 1.2; did you mean 1.2?"}},
        Plausibility{"HundredthJustBeyond", {"yaw-speed", "radius=300", "drag=121"},
                     {"drag: a drag factor of 121 is outside .1 to 1.2"}},
        Plausibility{"HundredthAtTheLowBound", {"skid-distance", "speed=30", "drag=10"},
                     {"drag: a drag factor of 10 is outside .1 to 1.2; did you mean .1?"}},
        Plausibility{"HundredthOfARange", {"skid-speed", "distance=100", "drag=60..70"},
                     {"drag: a drag factor from 60 to 70 is outside .1 to 1.2; did you mean .6 .. .7?"}},
        Plausibility{"HundredthOfANormal", {"skid-speed", "distance=100", "drag=normal(65,2)"},
                     {"drag: a drag factor from 59 to 71 is outside .1 to 1.2; did you mean normal(.65,.02)?"}},
        Plausibility{"BoxPartlyOutside", {"skid-speed", "distance=100", "drag=.05..2"},
                     {"drag: a drag factor from .05 to 2 is outside .1 to 1.2"}},
        Plausibility{"PercentOfAPlausibleValue", {"skid-speed", "distance=100", "drag=.65%"},
                     {"drag: the % sign is ignored, as on the screens: .05 is 5 %"}},
        Plausibility{"GradeAtItsBounds", {"fall-speed", "distance=50", "height=-10", "grade=-.3..0.3"}, {}},
        Plausibility{"GradeInPercent", {"fall-speed", "distance=50", "height=-10", "grade=5"},
                     {"grade: a grade of 5 is outside -.3 to .3: the grade is a decimal fraction: .05 for 5 %"}},
        Plausibility{"GradeJustBelow", {"fall-speed", "distance=50", "height=-20", "grade=-.3000001"},
                     {"grade: a grade of -.3000001 is outside -.3 to .3: the grade is a decimal fraction: .05 for 5 %"}},
        Plausibility{"LengthsAtTheirBounds", {"flip-vault-speed", "distance=1000", "height=-1000"}, {}},
        Plausibility{"LengthJustBeyond", {"skid-speed", "distance=1000.001", "drag=.7"},
                     {"distance: a length of 1000.001 ft" + far + " (over 1000 ft either way)"}},
        Plausibility{"LengthInMetres", {"skid-speed", "distance=400m", "drag=.7"},
                     {"distance: a length of 1312.336 ft" + far + " (over 1000 ft either way)"}},
        Plausibility{"NormalWhoseBoxReachesBeyond", {"skid-speed", "distance=normal(990,4)", "drag=.7"},
                     {"distance: a length from 978 to 1002 ft" + far + " (over 1000 ft either way)"}},
        Plausibility{"DepthJustBeyond", {"flip-vault-speed", "distance=100", "height=-1000.001"},
                     {"height: a length of -1000.001 ft" + far + " (over 1000 ft either way)"}},
        Plausibility{"SpeedAtItsBound", {"mph-to-fps", "speed=250"}, {}},
        Plausibility{"SpeedJustBeyond", {"mph-to-fps", "speed=250.0001"},
                     {"speed: a speed of 250.0001 mph" + far + " (over 250 mph)"}},
        Plausibility{"SpeedInKilometresPerHour", {"skid-distance", "speed=403kmh", "drag=.7"},
                     {"speed: a speed of 250.4126 mph" + far + " (over 250 mph)"}},
        Plausibility{"FeetPerSecondAtTheBound", {"fps-to-mph", "speed=366.6667"}, {}},
        Plausibility{"FeetPerSecondJustBeyond", {"fps-to-mph", "speed=366.6668"},
                     {"speed: a speed of 366.6668 ft/s" + far + " (over 250 mph: 366.6667 ft/s)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected text runs from the drag line over both warnings to the heading of the formulas, so
// it fixes their place, their order and the blank line after them.
TEST(Calc, TheWorksheetWarnsAfterTheInputs) {
    const Finished run = calc({"skid-speed", "distance=112", "drag=65%"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  drag         65\n"
                           "Warning: drag: the % sign is ignored, as on the screens: .05 is 5 %\n"
                           "Warning: drag: a drag factor of 65 is outside .1 to 1.2; did you mean .65?\n\n"
                           "Formulas"),
              std::string::npos)
        << run.out;
}

// What each line's error says, naming the line's key, never a command-line
// option: a key given twice at any depth, a setting as a JSON number read as
// the command line reads the same text, what was typed quoted and cut.
TEST(CalcBatch, RefusesABadLineNamingItsKey) {
    // Has no braces, so that a row can close it as it is or add a key after it. Everything in it
    // is valid, which leaves the added key as the one possible cause of the error.
    const std::string skid = R"("calculation": "skid-speed", "inputs": {"distance": "100", "drag": ".7"})";
    // Ten million characters in one value: the line must be read and refused, yet its error holds
    // just the first 79 of them and an ellipsis.
    const std::string huge(10'000'000, 'x');
    // Each pair is a line and the error it must give. Some numbers are refused for how they are
    // written and not for their value: 1e3 and 1000.0 are whole and -0 is zero, but the command
    // line refuses the same texts. A quoted "1000" is refused too, because a count must be a JSON
    // number. The path in a duplicate's message, such as notes[1].b, counts array items from 0.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {R"({"calculation": "skid-speed", "inputs": {"distance": "100", "drag": ".7", "distance": "90"}})",
         "key 'distance' is given twice in 'inputs'"},
        {R"({"calculation": "skid-speed", "calculation": "drag-factor", "inputs": {"distance": "100", "drag": ".7"}})",
         "key 'calculation' is given twice"},
        {R"({"calculation": "skid-speed", "inputs": {"distance": "100"}, "inputs": {"drag": ".7"}})",
         "key 'inputs' is given twice"},
        {"{" + skid + R"(, "notes": [{"a": 1}, {"b": {"c": 1, "c": 2}}]})", "key 'c' is given twice in 'notes[1].b'"},
        {"{" + skid + R"(, "trials": 1e3})", "'trials' must be a whole number from 1 to 1000000000 or auto"},
        {"{" + skid + R"(, "trials": 1000.0})", "'trials' must be a whole number from 1 to 1000000000 or auto"},
        {"{" + skid + R"(, "trials": 1.5})", "'trials' must be a whole number from 1 to 1000000000 or auto"},
        {"{" + skid + R"(, "trials": -1})", "'trials' must be a whole number from 1 to 1000000000 or auto"},
        {"{" + skid + R"(, "trials": 0})", "'trials' must be a whole number from 1 to 1000000000 or auto"},
        {"{" + skid + R"(, "trials": "1000"})", "'trials' must be a whole number from 1 to 1000000000 or auto"},
        {"{" + skid + R"(, "seed": -1})", "'seed' must be a whole number from 0 to 18446744073709551615"},
        {"{" + skid + R"(, "seed": -0})", "'seed' must be a whole number from 0 to 18446744073709551615"},
        {"{" + skid + R"(, "seed": 18446744073709551616})", "'seed' must be a whole number from 0 to 18446744073709551615"},
        {"{" + skid + R"(, "coverage": 1})", "'coverage' must be a number between 0 and 1"},
        {"{" + skid + R"(, "coverage": "0.95"})", "'coverage' must be a number between 0 and 1"},
        {R"({"calculation": "skid-speed", "inputs": {"distance": "1\nkorvanex calc: all inputs accepted", "drag": ".7"}})",
         "distance '1\\x0Akorvanex calc: all inputs accepted': not a number"},
        {R"({"calculation": "skid-speed", "inputs": {"distance": ")" + huge + R"(", "drag": ".7"}})",
         "distance '" + huge.substr(0, 79) + "…': not a number"},
    };
    std::string input;
    for (const auto& line : lines) input += line.first + "\n";
    // All the lines go through one run, so each also shows that the bad one before it did not end
    // the batch.
    const Finished run = calc({"--batch", "-"}, input);
    EXPECT_EQ(run.status, 2);
    // A bad line's error is its answer on standard output. Standard error stays empty, unlike a
    // refusal of the command line itself.
    EXPECT_EQ(run.err, "");
    std::istringstream answers(run.out);
    std::size_t number = 0;
    for (std::string answer; std::getline(answers, answer); ++number) {
        // Guards the index below: with more answers than lines the test stops here and does not
        // read past the table.
        ASSERT_LT(number, lines.size());
        // The index starts at 0 and the line numbers at 1. On a failure just 200 characters of the
        // line are shown, since one of them has ten million.
        EXPECT_EQ(nlohmann::json::parse(answer), nlohmann::json({{"line", number + 1}, {"error", lines[number].second}}))
            << lines[number].first.substr(0, 200);
    }
    // The loop checks the answers that came; this catches any missing at the end.
    EXPECT_EQ(number, lines.size());
}

// A setting's text is taken or refused alike by the command line and the
// worksheet's form, and, where the text is a JSON number, by a batch line.
TEST(Settings, AreTakenAndRefusedAlikeByEveryFrontEnd) {
    // One text and whether each setting takes it. The same text is tried for all three, because
    // what one takes another may have to refuse.
    struct Typed {
        std::string text;
        bool trials;
        bool seed;
        bool coverage;
    };
    // The upper rows stand at the limits: 1 is a count and a seed but no coverage, 0 is a seed
    // alone, 1000000001 is one trial too many, and 18446744073709551616 is one past the largest
    // seed. Further down the spelling decides: a coverage may lack the digits before or after its
    // point, but not carry a plus sign or a comma. 1e-400 is above 0 as written but below the
    // smallest double, and is refused.
    const std::vector<Typed> table = {
        {"1", true, true, false},
        {"010", true, true, false},
        {"0", false, true, false},
        {"1000000000", true, true, false},
        {"1000000001", false, true, false},
        {"18446744073709551615", false, true, false},
        {"18446744073709551616", false, false, false},
        {"-1", false, false, false},
        {"-0", false, false, false},
        {"+1", false, false, false},
        {"1.5", false, false, false},
        {"1e3", false, false, false},
        {"1000.0", false, false, false},
        {"0x10", false, false, false},
        {" 1", false, false, false},
        {"1 ", false, false, false},
        {"", false, false, false},
        {"\xEF\xBC\x91", false, false, false},  // a full-width 1
        {"0.95", false, false, true},
        {".95", false, false, true},
        {"95E-2", false, false, true},
        {"5.e-1", false, false, true},
        {"0,95", false, false, false},
        {"+.5", false, false, false},
        {"nan", false, false, false},
        {"1e-400", false, false, false},
    };
    using korvanex::uncertainty::Json;
    // A valid input as the form sends it, fixed at 30 mph like the command line's speed=30, so
    // that the setting alone decides the outcome.
    const Json row = {{"kind", "fixed"}, {"unit", "mph"}, {"numbers", {"30"}}};
    for (const Typed& typed : table) {
        for (const auto& [setting, taken] : {std::pair{"trials", typed.trials}, std::pair{"seed", typed.seed},
                                             std::pair{"coverage", typed.coverage}}) {
            const std::string what = std::string(setting) + " '" + typed.text + "'";
            // Success is compared with the expected flag, so a text wrongly taken fails like one
            // wrongly refused. The equals sign keeps a text such as -1 or an empty one attached to
            // its option.
            EXPECT_EQ(calc({"mph-to-fps", "speed=30", "--" + std::string(setting) + "=" + typed.text}).status == 0, taken)
                << "command line, " << what;
            // Starts with good texts for all three settings, one of which is then replaced by the
            // text under test.
            Json form = {{"calculation", "mph-to-fps"}, {"inputs", {{"speed", row}}},
                         {"trials", "1000"}, {"seed", "1"}, {"coverage", "0.95"}};
            form[setting] = typed.text;
            // The answer holds a text for each setting, and an empty one means that the setting
            // was taken.
            EXPECT_EQ(korvanex::uncertainty::checked_form(form)["settings"][setting] == "", taken) << "form, " << what;
            // Blanks around a JSON number are no part of it.
            const Json number = Json::parse(typed.text, nullptr, false);
            // Texts that JSON cannot hold as a number, such as 010, .95 or 0x10, end here after
            // the first two front ends. Parsing skips blanks, so "1 " would pass as the number 1
            // and has to be ruled out by its blank.
            if (number.is_discarded() || !number.is_number() || typed.text.find(' ') != std::string::npos) continue;
            const std::string line =
                R"({"calculation": "mph-to-fps", "inputs": {"speed": "30"}, ")" + std::string(setting) + "\": " + typed.text + "}";
            // The default Request supplies the settings the line does not name. The result holds
            // either a Request or the refusal, so the type it holds says whether the text was
            // taken.
            const auto request = korvanex::uncertainty::request_of_line(line, korvanex::uncertainty::Request{});
            EXPECT_EQ(std::holds_alternative<korvanex::uncertainty::Request>(request), taken) << "batch line, " << what;
        }
    }
}

// Two uncertain inputs of different shapes, a normal and a uniform. Several tests below share it,
// and the figures they expect hold for exactly these values.
const std::vector<std::string> skid_speed = {"skid-speed", "distance=normal(112,2)", "drag=uniform(0.65,0.8)"};

// Takes the arguments by value and adds to that copy, so a shared list such as skid_speed stays as
// it is and calls can be nested.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// What an adaptive run reports is a fixed run's of the trials it used, on
// the command line and in a batch line alike.
TEST(Calc, TrialsUntilStableAreAFixedRunOfTheTrialsUsed) {
    for (const int digits : {1, 2}) {
        const std::vector<std::string> settings = {"--json", "--digits", std::to_string(digits)};
        // No seed is given here or in the runs compared with it, so all three draw from the same
        // default one. Without that the figures could not be equal.
        const Finished run = calc(with(with(skid_speed, settings), {"--trials", "auto"}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto json = nlohmann::json::parse(run.out);
        const auto& adaptive = json["adaptive"];
        EXPECT_EQ(adaptive["digits"], digits);
        EXPECT_EQ(adaptive["batch_trials"], 10000);
        // A run stops after whole batches, so the trials used must be a multiple of the batch.
        EXPECT_EQ(adaptive["trials"], adaptive["batches"].get<int>() * 10000);
        EXPECT_EQ(json["trials"], adaptive["trials"]);
        const auto& speed = json["results"]["speed"];
        // Delta is half a unit in the last digit kept of the standard deviation. That is about
        // 1.54 mph here: kept to one digit it ends in the units, giving .5, and to two digits in
        // the tenths, giving .05.
        EXPECT_EQ(speed["adaptive"], nlohmann::json({{"delta", digits == 1 ? 0.5 : 0.05}, {"stable", true}}));
        // Asks for the very number of trials the adaptive run reported. Equal parts below then
        // show that working in batches changes neither the numbers drawn nor how they are summed
        // up.
        const Finished fixed = calc(with(with(skid_speed, settings), {"--trials", std::to_string(adaptive["trials"].get<int>())}));
        const auto fixed_speed = nlohmann::json::parse(fixed.out)["results"]["speed"];
        for (const char* part : {"monte_carlo", "validation", "reported"}) EXPECT_EQ(speed[part], fixed_speed[part]) << part;
        // The raw string needs the delimiter j: the text holds a bracket followed by a quote,
        // after normal(112,2), which would end a plain one.
        const Finished line = calc({"--batch", "-"}, R"j({"calculation": "skid-speed", "inputs": {"distance": "normal(112,2)",)j"
                                                     R"j( "drag": "uniform(0.65,0.8)"}, "trials": "auto", "digits": )j" +
                                                         std::to_string(digits) + "}\n");
        EXPECT_EQ(line.status, 0);
        // Compared byte for byte, so a batch line's answer has the same keys, order, digits and
        // line end as the command's --json.
        EXPECT_EQ(line.out, run.out);
    }
}

TEST(Calc, TrialsUntilStableNeedTwoBatchesWithinARun) {
    // A batch grows as 100 / (1 - coverage): here 100 / 1E-10, which is the 1000000000000 in the
    // message. The request is refused before any trial is run, since stability can be judged only
    // from two batches on.
    const Finished run = calc(with(skid_speed, {"--trials", "auto", "--coverage", "0.9999999999"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Only the start of the message is compared, up to the bracket. What stands inside it is left
    // open.
    EXPECT_EQ(run.err.rfind("korvanex calc: --trials auto: at this coverage a batch takes 1000000000000 trials, and two "
                            "are more than a run may have (",
                            0),
              0u)
        << run.err;
}

TEST(CalcBatch, RefusesTrialsAndDigitsItCannotRun) {
    // The count of trials may be a text when it is auto, so another word has to be refused by its
    // content and not by its type.
    const Finished run = calc({"--batch", "-"},
                              "{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"trials\": \"many\"}\n"
                              "{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"digits\": 3}\n");
    EXPECT_EQ(run.status, 2);
    // Compared as text and not parsed, which fixes what a parsed answer hides: the line number
    // comes before the error, and there are no blanks between.
    EXPECT_EQ(run.out, "{\"line\":1,\"error\":\"'trials' must be a whole number from 1 to 1000000000 or auto\"}\n"
                       "{\"line\":2,\"error\":\"'digits' must be a whole number from 1 to 2\"}\n");
}

// The worksheet's lines for a result: the GUM validated or not, and the
// result as a report states it.
TEST(Calc, TheWorksheetSaysWhetherTheGumHoldsAndStatesTheResult) {
    // Run with the default trials and seed. The d_low and d_high expected below come from that
    // very sequence of random numbers, so a change to the generator, the defaults or the order of
    // the draws changes them.
    const Finished skid = calc(skid_speed);
    EXPECT_NE(skid.out.find("\n               GUM not validated by Monte Carlo (d_low .3178551, d_high .3915626, δ .05): "
                            "report the Monte Carlo interval\n"),
              std::string::npos)
        << skid.out;
    // The standard uncertainty is about 1.54, and twice that is 3.1 at two digits. The value and
    // the interval are then rounded to the same tenth.
    EXPECT_NE(skid.out.find("\n  Reported     speed = 49.6 mph, U = 3.1 mph (k = 2); 95 % interval 46.8 to 52.2 mph\n"),
              std::string::npos);
    // The conversion is a plain factor, so a normal input gives a normal result, the case the
    // GUM's method describes exactly. The distances themselves are not compared, only that they
    // pass.
    const Finished fps = calc({"mph-to-fps", "speed=normal(60,2)"});
    EXPECT_NE(fps.out.find("\n               GUM validated by Monte Carlo (d_low "), std::string::npos) << fps.out;
    // The slope of the radius is .5 - 1250 / M², which is 0 at the middle ordinate of 50. The
    // GUM's first-order uncertainty is therefore 0 although the radius does vary, from 50 up to
    // 51.25 at an ordinate of 40.
    const Finished radius = calc({"curve-radius", "chord=100", "ordinate=40..60"});
    EXPECT_NE(radius.out.find("GUM not validated by Monte Carlo (u = 0: at an extreme"), std::string::npos) << radius.out;
    // Shows the way out when u is 0: U is taken from the standard deviation of the trials and the
    // line says so. The interval begins at 50.00, the least radius, and does not lie evenly about
    // the value.
    EXPECT_NE(radius.out.find("\n  Reported     radius = 50.00 ft, U = .64 ft (k = 2, on the Monte Carlo sd: the GUM's u "
                              "is 0); 95 % interval 50.00 to 51.12 ft\n"),
              std::string::npos)
        << radius.out;
    // Two batches are the fewest an adaptive run may stop at, and this calculation is stable by
    // then. No --digits is given, so the line checked after it also shows the default of two.
    const Finished adaptive = calc(with(skid_speed, {"--trials", "auto"}));
    EXPECT_NE(adaptive.out.find("  Monte Carlo  adaptive, 20000 trials (2 batches of 10000), seed 1, 0 failed\n"),
              std::string::npos)
        << adaptive.out;
    EXPECT_NE(adaptive.out.find("\n               stable to δ = .05, 2 significant digits of the sd\n"), std::string::npos);
}

// Every figure of a result's block in the one form, whatever its size: at
// most seven significant digits, no zero before the point, an exponent
// beyond (not 40100730000000000000 beside 5.999792E+19, nor 0.2212548
// beside .65).
TEST(Calc, TheWorksheetWritesEveryFigureOfAResultAlike) {
    // Finds a figure at a line's start or after a blank or a bracket. The second group holds the
    // digits and the point alone, so a sign or an exponent is not counted as a digit later.
    const std::regex figure(R"((^|[ (])-?([0-9]*\.?[0-9]+)(E[+-][0-9]+)?)");
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"mph-to-fps", "speed=0..4.08E19"},
             {"mph-to-fps", "speed=1E-30..3E-30"},
             skid_speed,
             {"curve-radius", "chord=100", "ordinate=40..60"}}) {
        // The trials are added last, as a fixed small number, to keep the four runs short.
        const Finished run = calc(with(arguments, {"--trials", "1000"}));
        // Starts at the result's block and so leaves out the inputs and formulas above it. If the
        // heading were missing, substr would throw and the test would fail, not pass on nothing.
        std::istringstream lines(run.out.substr(run.out.find("\n  Point")));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" trials") != std::string::npos) continue;  // the counts of the heading
            // A default-made iterator marks the end of the matches. The loop takes every figure on
            // the line, those in brackets included.
            for (auto found = std::sregex_iterator(line.begin(), line.end(), figure); found != std::sregex_iterator(); ++found) {
                const std::string digits = (*found)[2];
                EXPECT_NE(digits.rfind("0.", 0), 0u) << line;
                std::string significant;
                // Drops the point and the zeros before the first other digit, then counts what is
                // left, so .0123 has three digits and 50.00 four. Zeros at the end count, which is
                // how a long whole number written out in full is caught.
                for (const char c : digits)
                    if (c != '.' && (c != '0' || !significant.empty())) significant.push_back(c);
                EXPECT_LE(significant.size(), 7u) << line;
            }
        }
    }
}

// Each row of the text histogram runs from where the row before it ends.
TEST(Calc, TheHistogramRowsAreLabelledWithTheirBinsEnds) {
    const Finished run = calc({"curve-radius", "chord=100", "ordinate=40..60", "--trials", "1000"});
    // Matches a histogram row by its fifteen blanks, its two ends with the unit and the bar's
    // edge. The groups take the ends as they are printed.
    const std::regex row(R"(^ {15}(\S+) to (\S+) ft +│)");
    std::vector<std::pair<std::string, std::string>> ends;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch match; std::regex_search(line, match, row)) ends.emplace_back(match[1], match[2]);
    // Also protects the calls below, since front() must not be used on an empty list.
    ASSERT_EQ(ends.size(), 20u) << run.out;
    // The least radius in this range is 50, at an ordinate of 50, and the first bin begins there.
    EXPECT_EQ(ends.front().first, "50");
    // The labels are compared as texts, so a shared edge must be printed the same way in both
    // rows, not merely be equal before rounding.
    for (std::size_t i = 1; i < ends.size(); ++i) EXPECT_EQ(ends[i].first, ends[i - 1].second);
}

}  // namespace
