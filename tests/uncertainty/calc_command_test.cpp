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

}  // namespace
