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
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--digits", "3"}, 2, "--digits must be 1 or 2"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--digits", "0"}, 2, "--digits must be 1 or 2"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--trials", "many"}, 2,
                "--trials must be a whole number or auto"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", "/no/such/folder/h.svg"}, 2,
                "--svg /no/such/folder/h.svg: its folder does not exist"},
        Refusal{{"skid-speed", "distance=100", "drag=.7..0.8", "--svg", ""}, 2, "--svg needs a file name"},
        Refusal{{"--batch", "-", "--svg", "h.svg"}, 2, "--svg is not for --batch: a batch draws no picture"},
        Refusal{{"--batch", "/"}, 2, "--batch /: it is a folder"},
        Refusal{{}, 2, "a calculation is needed (korvanex calc --list names them)"},
        // The point itself fails as a screen would.
        Refusal{{"skid-distance", "speed=30", "drag=0"}, 1, "no result: 'drag' must not be zero"},
        Refusal{{"flip-vault-speed", "distance=5", "height=5"}, 1, "no result: distance - height must not be zero"},
        Refusal{{"skid-speed", "distance=100", "drag=-.7", "--json"}, 1, "Illegal function call at address 0008:0005"}));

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

const std::vector<std::string> skid_speed = {"skid-speed", "distance=normal(112,2)", "drag=uniform(0.65,0.8)"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// What an adaptive run reports is a fixed run's of the trials it used, on
// the command line and in a batch line alike.
TEST(Calc, TrialsUntilStableAreAFixedRunOfTheTrialsUsed) {
    for (const int digits : {1, 2}) {
        const std::vector<std::string> settings = {"--json", "--digits", std::to_string(digits)};
        const Finished run = calc(with(with(skid_speed, settings), {"--trials", "auto"}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto json = nlohmann::json::parse(run.out);
        const auto& adaptive = json["adaptive"];
        EXPECT_EQ(adaptive["digits"], digits);
        EXPECT_EQ(adaptive["batch_trials"], 10000);
        EXPECT_EQ(adaptive["trials"], adaptive["batches"].get<int>() * 10000);
        EXPECT_EQ(json["trials"], adaptive["trials"]);
        const auto& speed = json["results"]["speed"];
        EXPECT_EQ(speed["adaptive"], nlohmann::json({{"delta", digits == 1 ? 0.5 : 0.05}, {"stable", true}}));
        const Finished fixed = calc(with(with(skid_speed, settings), {"--trials", std::to_string(adaptive["trials"].get<int>())}));
        const auto fixed_speed = nlohmann::json::parse(fixed.out)["results"]["speed"];
        for (const char* part : {"monte_carlo", "validation", "reported"}) EXPECT_EQ(speed[part], fixed_speed[part]) << part;
        const Finished line = calc({"--batch", "-"}, R"j({"calculation": "skid-speed", "inputs": {"distance": "normal(112,2)",)j"
                                                     R"j( "drag": "uniform(0.65,0.8)"}, "trials": "auto", "digits": )j" +
                                                         std::to_string(digits) + "}\n");
        EXPECT_EQ(line.status, 0);
        EXPECT_EQ(line.out, run.out);
    }
}

TEST(Calc, TrialsUntilStableNeedTwoBatchesWithinARun) {
    const Finished run = calc(with(skid_speed, {"--trials", "auto", "--coverage", "0.9999999999"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("korvanex calc: --trials auto: at this coverage a batch takes 1000000000000 trials, and two "
                            "are more than a run may have (",
                            0),
              0u)
        << run.err;
}

TEST(CalcBatch, RefusesTrialsAndDigitsItCannotRun) {
    const Finished run = calc({"--batch", "-"},
                              "{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"trials\": \"many\"}\n"
                              "{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"digits\": 3}\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "{\"line\":1,\"error\":\"\\\"trials\\\" must be a whole number or \\\"auto\\\"\"}\n"
                       "{\"line\":2,\"error\":\"\\\"digits\\\" must be 1 or 2\"}\n");
}

// The worksheet's lines for a result: the GUM validated or not, and the
// result as a report states it.
TEST(Calc, TheWorksheetSaysWhetherTheGumHoldsAndStatesTheResult) {
    const Finished skid = calc(skid_speed);
    EXPECT_NE(skid.out.find("\n               GUM not validated by Monte Carlo (d_low .3178551, d_high .3915626, δ .05): "
                            "report the Monte Carlo interval\n"),
              std::string::npos)
        << skid.out;
    EXPECT_NE(skid.out.find("\n  Reported     speed = 49.6 mph, U = 3.1 mph (k = 2); 95 % interval 46.8 to 52.2 mph\n"),
              std::string::npos);
    const Finished fps = calc({"mph-to-fps", "speed=normal(60,2)"});
    EXPECT_NE(fps.out.find("\n               GUM validated by Monte Carlo (d_low "), std::string::npos) << fps.out;
    const Finished radius = calc({"curve-radius", "chord=100", "ordinate=40..60"});
    EXPECT_NE(radius.out.find("GUM not validated by Monte Carlo (u = 0: at an extreme"), std::string::npos) << radius.out;
    EXPECT_NE(radius.out.find("\n  Reported     radius = 50.00 ft, U = .64 ft (k = 2, on the Monte Carlo sd: the GUM's u "
                              "is 0); 95 % interval 50.00 to 51.12 ft\n"),
              std::string::npos)
        << radius.out;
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
    const std::regex figure(R"((^|[ (])-?([0-9]*\.?[0-9]+)(E[+-][0-9]+)?)");
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"mph-to-fps", "speed=0..4.08E19"},
             {"mph-to-fps", "speed=1E-30..3E-30"},
             skid_speed,
             {"curve-radius", "chord=100", "ordinate=40..60"}}) {
        const Finished run = calc(with(arguments, {"--trials", "1000"}));
        std::istringstream lines(run.out.substr(run.out.find("\n  Point")));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" trials") != std::string::npos) continue;  // the counts of the heading
            for (auto found = std::sregex_iterator(line.begin(), line.end(), figure); found != std::sregex_iterator(); ++found) {
                const std::string digits = (*found)[2];
                EXPECT_NE(digits.rfind("0.", 0), 0u) << line;
                std::string significant;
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
    const std::regex row(R"(^ {15}(\S+) to (\S+) ft +│)");
    std::vector<std::pair<std::string, std::string>> ends;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch match; std::regex_search(line, match, row)) ends.emplace_back(match[1], match[2]);
    ASSERT_EQ(ends.size(), 20u) << run.out;
    EXPECT_EQ(ends.front().first, "50");
    for (std::size_t i = 1; i < ends.size(); ++i) EXPECT_EQ(ends[i].first, ends[i - 1].second);
}

}  // namespace
