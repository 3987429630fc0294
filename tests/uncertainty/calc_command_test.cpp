// `korvanex calc` as a script runs it: what it prints on each stream, and
// its status, for good requests and for every kind of bad one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/uncertainty/calc_run.h"

namespace {

using korvanex::calc_run::calc;
using korvanex::calc_run::file_text;
using korvanex::calc_run::Finished;

TEST(Calc, APointCalculationGivesTheScreensDigits) {
    const Finished run = calc({"skid-speed", "distance=100", "drag=.75", "--json"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["results"]["speed"]["point"], "47.6314");
    EXPECT_FALSE(json["results"]["speed"].contains("range"));
    EXPECT_EQ(json["steps"][0]["with_values"], "S = √(100 × .75) × 5.5 = 47.6314");
}

TEST(Calc, AnUncertainCalculationGivesEveryMethod) {
    const Finished run = calc({"skid-speed", "distance=100", "drag=0.65..0.8", "--json", "--trials", "2000"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["seed"], 1);
    EXPECT_EQ(json["trials"], 2000);
    EXPECT_EQ(json["inputs"]["drag"]["kind"], "range");
    const auto& speed = json["results"]["speed"];
    EXPECT_EQ(speed["point"], "46.83081");
    EXPECT_EQ(speed["range"]["low_at"]["drag"], json["inputs"]["drag"]["low"]);
    EXPECT_EQ(speed["gum"]["budget"]["drag"]["share"], 1.0);
    EXPECT_EQ(speed["monte_carlo"]["failed"], 0);
    EXPECT_LT(speed["range"]["low"], speed["monte_carlo"]["low"]);
}

TEST(Calc, TheWorksheetNamesEveryMethod) {
    const Finished run = calc({"curve-radius", "chord=100", "ordinate=20..80", "--trials", "1000"});
    EXPECT_EQ(run.status, 0);
    for (const char* part : {"Inputs", "R = C^2 × .125 / M + M × .5", "Point", "Range", "GUM", "Monte Carlo", "█"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

TEST(Calc, ListsEveryCalculation) {
    const Finished run = calc({"--list", "--json"});
    EXPECT_EQ(run.status, 0);
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["calculations"].size(), 12u);
    const auto& skid = json["calculations"][0];
    EXPECT_EQ(skid["calculation"], "skid-speed");
    EXPECT_EQ(skid["items"], nlohmann::json::array({1, 7}));
    EXPECT_EQ(skid["inputs"][0], nlohmann::json({{"name", "distance"}, {"unit", "ft"}, {"optional", false}}));
    EXPECT_EQ(skid["inputs"][1]["optional"], true);
    EXPECT_EQ(calc({"fall-speed", "--help"}).status, 0);
}

struct Refusal {
    std::vector<std::string> arguments;
    int status;
    const char* message;
};

class CalcRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(CalcRefuses, WithOneLineAndNothingOnStandardOutput) {
    const Finished run = calc(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvanex calc: " + std::string(GetParam().message) + "\n");
}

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
        Refusal{{"skid-speed", "distance=12a", "drag=.7"}, 2, "distance=12a: not a number"},
        Refusal{{"skid-speed", "distance=100", "drag=1E39"}, 2, "drag=1E39: too large: Overflow"},
        Refusal{{"skid-speed", "distance=100", "drag=.8..0.65"}, 2, "drag=.8..0.65: LOW is greater than HIGH"},
        Refusal{{"skid-speed", "distance=100", "drag=triangular(.6,.9,.8)"}, 2,
                "drag=triangular(.6,.9,.8): MODE is outside LOW..HIGH"},
        Refusal{{"skid-speed", "distance=normal(100,0)", "drag=.7"}, 2, "distance=normal(100,0): SD must be greater than 0"},
        Refusal{{"skid-speed", "distance=30kg", "drag=.7"}, 2, "distance=30kg: kg is no unit of a length (ft, m)"},
        Refusal{{"damage-speed", "weight=3000", "factor=6000", "rear-or-side=maybe"}, 2, "rear-or-side=maybe: yes or no"},
        Refusal{{"skid-speed", "distance"}, 2, "'distance' is not NAME=VALUE"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--trials", "0"}, 2, "--trials must be from 1 to 1000000000"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--trials", "1000000001"}, 2,
                "--trials must be from 1 to 1000000000"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--coverage", "1"}, 2, "--coverage must lie between 0 and 1"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--coverage", "0"}, 2, "--coverage must lie between 0 and 1"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--threads", "0"}, 2, "--threads must be at least 1"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", "/no/such/folder/h.svg"}, 2,
                "--svg /no/such/folder/h.svg: its folder does not exist"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", ""}, 2, "--svg needs a file name"},
        Refusal{{"--batch", "-", "--svg", "h.svg"}, 2, "--svg is not for --batch: a batch draws no picture"},
        Refusal{{"--batch", "/"}, 2, "--batch /: it is a folder"},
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

TEST(Calc, WritesTheHistogramWholeOrNotAtAll) {
    const std::string svg = ::testing::TempDir() + "calc-histogram-" + std::to_string(getpid()) + ".svg";
    const Finished run = calc({"skid-speed", "distance=100", "drag=0.65..0.8", "--trials", "1000", "--svg", svg});
    EXPECT_EQ(run.status, 0);
    const std::string text = file_text(svg);
    EXPECT_EQ(text.rfind("<svg", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    std::remove(svg.c_str());
}

TEST(CalcBatch, AnswersEachLineAndGoesOnAfterABadOne) {
    const Finished run = calc({"--batch", "-"},
                         "{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": \"100\", \"drag\": \".75\"}, \"case\": \"K-7\"}\n"
                         "\n"
                         "{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": 100, \"drag\": \".75\"}}\n"
                         "not json\n"
                         "{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": \"100\", \"drag\": \".6..0.8\"}, \"trials\": 500, \"seed\": 7}\n");
    EXPECT_EQ(run.status, 2);
    std::istringstream lines(run.out);
    std::vector<nlohmann::json> answers;
    for (std::string line; std::getline(lines, line);) answers.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0]["results"]["speed"]["point"], "47.6314");
    EXPECT_EQ(answers[1]["line"], 3);
    EXPECT_NE(answers[1]["error"].get<std::string>().find("as a text"), std::string::npos);
    EXPECT_EQ(answers[2], nlohmann::json({{"line", 4}, {"error", "not a JSON object"}}));
    EXPECT_EQ(answers[3]["seed"], 7);
    EXPECT_EQ(answers[3]["trials"], 500);
}

TEST(CalcBatch, ALineThatFailsSaysWhy) {
    const Finished run = calc(
        {"--batch", "-"},
        "{\"calculation\": \"fall-speed\", \"inputs\": {\"distance\": \"50\", \"height\": \"10\", \"grade\": \"0\"}}\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(nlohmann::json::parse(run.out),
              nlohmann::json({{"line", 1},
                              {"error", "Illegal function call at address 000A:0007: square root of G × D - V = -10 (a "
                                        "fall's vertical distance is negative, a climb positive)"}}));
}

// Each plausibility rule at its bounds, which are inside, and just beyond
// them, over every value an input may take, in its own unit.
struct Plausibility {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> warnings;  // "input: text"
};

class CalcWarns : public ::testing::TestWithParam<Plausibility> {};

TEST_P(CalcWarns, AndStillWorksItOut) {
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.end(), {"--json", "--trials", "100"});
    const Finished run = calc(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    std::vector<std::string> warnings;
    for (const auto& warning : json["warnings"])
        warnings.push_back(warning["input"].get<std::string>() + ": " + warning["text"].get<std::string>());
    EXPECT_EQ(warnings, GetParam().warnings);
}

const std::string far = " is more than a road accident holds";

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

}  // namespace
