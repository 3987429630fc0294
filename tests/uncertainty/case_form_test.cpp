// The worksheet page's form as its core reads it: each field's verdict as it
// is typed, the state of the whole, the request a filled form makes, and a
// saved case opened again, refused exactly where `korvanex calc --batch`
// answers its line with an error.
#include <gtest/gtest.h>

#include <string>

#include "uncertainty/reports/case_form.h"
#include "uncertainty/request/request_line.h"

namespace korvanex::uncertainty {
namespace {

Json row(std::string_view kind, std::string_view unit, std::vector<std::string> numbers) {
    return {{"kind", kind}, {"unit", unit}, {"numbers", numbers}};
}

// skid-speed with a distance in feet and the drag factor's row given.
Json skid_form(const Json& drag, const Json& distance = row("fixed", "ft", {"100"})) {
    return {{"calculation", "skid-speed"}, {"inputs", {{"distance", distance}, {"drag", drag}}},
            {"trials", "1000"}, {"seed", "7"}, {"coverage", "0.95"}, {"case", "K-7"}, {"notes", "dry asphalt"}};
}

// The range and GUM of a request that is ready.
Analysis worked_out(const Request& request) {
    return analysis_before_monte_carlo(std::get<Ready>(ready_for_methods(request, std::nullopt)));
}

struct Field {
    const char* typed;
    const char* verdict;  // "" read, "missing", or why it is refused
    const char* state;
};

class DragField : public ::testing::TestWithParam<Field> {};

TEST_P(DragField, IsReadAsAScreenReadsAnAnswer) {
    const Json checked = checked_form(skid_form(row("fixed", "", {GetParam().typed})));
    EXPECT_EQ(checked["fields"]["drag"][0], GetParam().verdict);
    EXPECT_EQ(checked["state"], GetParam().state);
    EXPECT_EQ(checked.contains("request"), std::string(GetParam().state) == "ready");
}

INSTANTIATE_TEST_SUITE_P(Table, DragField,
                         ::testing::Values(Field{".75", "", "ready"}, Field{"5%", "", "ready"},
                                           Field{"1E-39", "", "ready"},
                                           Field{"", "missing", "editing"}, Field{"  ", "missing", "editing"},
                                           Field{"12a", "'a' is no unit of a number without a unit", "error"}, Field{"1,2", "not a number", "error"},
                                           Field{"1..2", "not a number", "error"},
                                           Field{"1E39", "too large: Overflow", "error"},
                                           Field{"3m", "'m' is no unit of a number without a unit", "error"}));

TEST(CheckedForm, SaysWhyARowOrTheWholeIsRefused) {
    const Json low_above_high = checked_form(skid_form(row("range", "", {".8", ".65"})));
    EXPECT_EQ(low_above_high["state"], "error");
    EXPECT_EQ(low_above_high["rows"]["drag"], "LOW is greater than HIGH");
    EXPECT_EQ(low_above_high["fields"]["drag"], Json::array({"", ""}));

    const Json zero_guard = checked_form({{"calculation", "skid-distance"},
                                          {"inputs", {{"speed", row("fixed", "mph", {"30"})}, {"drag", row("range", "", {"0", "0"})}}},
                                          {"trials", "1000"}, {"seed", "1"}, {"coverage", "0.95"}});
    EXPECT_EQ(zero_guard["state"], "error");
    EXPECT_EQ(zero_guard["problem"], "no result: 'drag' must not be zero");

    const Json failing = checked_form(skid_form(row("fixed", "", {"-.7"})));
    EXPECT_EQ(failing["problem"],
              "Illegal function call at address 0008:0005: square root of D × f = -70 (a skid's length and a drag "
              "factor are positive)");

    // A refused field outweighs a missing one.
    const Json both = checked_form(skid_form(row("range", "", {"12a", ""})));
    EXPECT_EQ(both["state"], "error");
    EXPECT_EQ(both["fields"]["drag"], Json::array({"'a' is no unit of a number without a unit", "missing"}));
}

TEST(CheckedForm, ChecksTrialsSeedAndCoverage) {
    struct Setting {
        const char* name;
        const char* typed;
        const char* verdict;
    };
    const char* trials_rule = "must be a whole number from 1 to 1000000000";
    const char* seed_rule = "must be a whole number from 0 to 18446744073709551615";
    const char* coverage_rule = "must be a number between 0 and 1";
    // As the command line reads the same texts: blanks, signs and bases are
    // refused, "010" is ten.
    for (const Setting& setting : {Setting{"trials", "0", trials_rule}, Setting{"trials", "1000000001", trials_rule},
                                   Setting{"trials", "1e6", trials_rule}, Setting{"trials", "", trials_rule},
                                   Setting{"trials", "1 ", trials_rule}, Setting{"trials", " 1", trials_rule},
                                   Setting{"trials", "+1", trials_rule}, Setting{"trials", "010", ""},
                                   Setting{"seed", "-1", seed_rule}, Setting{"seed", "18446744073709551616", seed_rule},
                                   Setting{"seed", "1 ", seed_rule}, Setting{"seed", "0x10", seed_rule},
                                   Setting{"coverage", "1", coverage_rule}, Setting{"coverage", "0x.8", coverage_rule},
                                   Setting{"coverage", "+.5", coverage_rule}, Setting{"coverage", " .9", coverage_rule},
                                   Setting{"coverage", ".9", ""}, Setting{"coverage", "95E-2", ""},
                                   Setting{"seed", "18446744073709551615", ""}}) {
        Json form = skid_form(row("range", "", {".65", ".8"}));
        form[setting.name] = setting.typed;
        const Json checked = checked_form(form);
        EXPECT_EQ(checked["settings"][setting.name], setting.verdict) << setting.name << "=" << setting.typed;
        EXPECT_EQ(checked["state"], *setting.verdict == '\0' ? "ready" : "error") << setting.typed;
    }
    Json leading_zero = skid_form(row("range", "", {".65", ".8"}));
    leading_zero["trials"] = "010";
    EXPECT_EQ(Json::parse(checked_form(leading_zero)["request"].get<std::string>())["trials"], 10);
    Json huge = skid_form(row("range", "", {".65", ".8"}));
    huge["trials"] = "1000000000";
    EXPECT_EQ(checked_form(huge)["settings"]["trials"],
              "Monte Carlo needs about 11.2 GB of memory, more than the 1.0 GB the page may take");
}

// The numbers carry the row's unit unless they have one of their own, and
// the line holds every setting.
TEST(CheckedForm, MakesTheBatchLineOfTheForm) {
    const Json checked = checked_form(skid_form(row("normal", "", {".7", ".02"}), row("range", "m", {"30", "100ft"})));
    ASSERT_EQ(checked["state"], "ready");
    EXPECT_EQ(checked["request"],
              R"j({"calculation":"skid-speed","inputs":{"distance":"30m..100ft","drag":"normal(.7,.02)"},)j"
              R"j("trials":1000,"seed":7,"coverage":0.95})j");
    EXPECT_EQ(checked["line"],
              R"j({"calculation":"skid-speed","inputs":{"distance":"30m..100ft","drag":"normal(.7,.02)"},)j"
              R"j("trials":1000,"seed":7,"coverage":0.95,"case":"K-7","notes":"dry asphalt"})j");
    EXPECT_EQ(checked["uncertain"], true);
    EXPECT_FALSE(checked.contains("result"));
    EXPECT_EQ(checked["shown"]["results"][0]["point"], "45.83478 mph (73.76392 km/h)");
    EXPECT_FALSE(checked["shown"]["results"][0].contains("range"));
}

// A form without an uncertain input is done at once: its result is the
// object the command prints for the same request.
TEST(CheckedForm, GivesAPointCalculationsWholeResult) {
    const Json checked = checked_form(skid_form(row("fixed", "", {".75"}), row("fixed", "m", {"30.48"})));
    ASSERT_EQ(checked["state"], "ready");
    EXPECT_EQ(checked["result"], analysis_json(worked_out(one_calculation("skid-speed", {{"distance", "30.48m"}, {"drag", ".75"}})))
                                     .dump());
}

TEST(CheckedForm, LeavesOutAnOptionalInputLeftEmptyButNotOneItNeeds) {
    const auto combined = [](const char* speed3, const char* speed4) {
        return checked_form({{"calculation", "combined-speed"},
                             {"inputs", {{"speed1", row("fixed", "mph", {"30"})}, {"speed2", row("fixed", "mph", {"40"})},
                                         {"speed3", row("fixed", "mph", {speed3})}, {"speed4", row("fixed", "mph", {speed4})}}},
                             {"trials", "1000"}, {"seed", "1"}, {"coverage", "0.95"}});
    };
    EXPECT_EQ(combined("", "")["state"], "ready");
    EXPECT_EQ(combined("", "")["shown"]["results"][0]["point"], "50 mph (80.4672 km/h)");
    EXPECT_EQ(combined("", "")["fields"]["speed3"], Json::array({""}));
    EXPECT_EQ(combined("", "10")["problem"], "missing input 'speed3'");
}

TEST(FormCatalogue, OffersTheChainedInputsTheChoiceAndEachInputsUnits) {
    const Json catalogue = form_catalogue()["calculations"];
    ASSERT_EQ(catalogue.size(), 12u);
    const auto entry = [&catalogue](std::string_view name) {
        for (const Json& calculation : catalogue)
            if (calculation["calculation"] == name) return calculation;
        return Json();
    };
    EXPECT_EQ(entry("skid-speed")["chains"], Json::parse(R"j([{"input":"drag","from":["test-speed","test-skid"]}])j"));
    EXPECT_EQ(entry("yaw-speed")["chains"], Json::parse(R"j([{"input":"radius","from":["chord","ordinate"]}])j"));
    EXPECT_EQ(entry("skid-speed")["inputs"][0],
              Json::parse(R"j({"name":"distance","unit":"ft","meaning":"length of the accident skid",)j"
                          R"j("units":[{"name":"ft","shown":"ft"},{"name":"m","shown":"m"}],"optional":false})j"));
    EXPECT_EQ(entry("skid-speed")["inputs"][1]["optional"], false);  // chained, not optional
    EXPECT_EQ(entry("combined-speed")["inputs"][2]["optional"], true);
    EXPECT_EQ(entry("damage-speed")["choice"]["default"], "no");
    EXPECT_EQ(entry("energy-speed")["items"], Json::array({12}));
    EXPECT_TRUE(entry("energy-speed")["choice"].is_null());
}

// What --batch answers with an error, the page refuses; a file of more
// than one line too.
TEST(OpenedCase, RefusesWhatTheBatchRefuses) {
    struct Refusal {
        const char* file;
        const char* error;
    };
    for (const Refusal& refusal : {
             Refusal{"", "the file is empty"},
             Refusal{" \r\n", "the file is empty"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}}\n{}\n",
                     "the file holds more than one line"},
             Refusal{"\n{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}}", "the file holds more than one line"},
             Refusal{"not json", "not JSON"},
             Refusal{"[1]", "not a JSON object"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"\xff\"}}", "not JSON"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\", \"speed\": \"2\"}}",
                     "key 'speed' is given twice in 'inputs'"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": 100}}",
                     "input 'speed' must be a text, as on the command line (\"100\", not 100)"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"trials\": 1.0}",
                     "'trials' must be a whole number from 1 to 1000000000 or auto"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"trials\": \"auto\"}",
                     "\"trials\": \"auto\" and \"digits\" are not run on this page yet; korvanex calc --batch runs the line"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"coverage\": 1}",
                     "'coverage' must be a number between 0 and 1"},
             Refusal{"{\"calculation\": \"skid\", \"inputs\": {}}", "unknown calculation 'skid' (korvanex calc --list names them)"},
             Refusal{"{\"calculation\": \"skid-distance\", \"inputs\": {\"speed\": \"30\", \"drag\": \"0\"}}",
                     "no result: 'drag' must not be zero"},
             // A case is the command's; the page shows one calculation.
             Refusal{"{\"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}}]}",
                     "a case is worked out by korvanex case; the worksheet opens a single calculation"},
         }) {
        EXPECT_EQ(opened_case(refusal.file), Json({{"error", refusal.error}})) << refusal.file;
    }
}

// A case opened fills the form so that, read again, it makes the same
// request: the saved texts, the settings (a seed beyond a double's digits
// too), the case reference and the notes.
TEST(OpenedCase, FillsTheFormThatMakesTheSameRequest) {
    for (const char* line : {
             R"j({"calculation":"skid-speed","inputs":{"distance":"30m..40m","drag":"normal(.7,.02)"},"trials":500,"seed":18446744073709551615,"coverage":0.9,"case":"K-7","notes":"wet"})j",
             R"j({"calculation":"skid-speed","inputs":{"distance":"30m..100ft","test-speed":"triangular(28,30,33)","test-skid":"40"},"trials":1,"seed":0,"coverage":0.5,"case":"","notes":""})j",
             R"j({"calculation":"damage-speed","inputs":{"weight":"1400kg","factor":"uniform(5000,6000)","rear-or-side":"YES"},"trials":1000,"seed":1,"coverage":0.95,"case":"","notes":""})j",
         }) {
        const Json opened = opened_case(std::string(line) + "\n");
        ASSERT_TRUE(opened.contains("form")) << opened.dump();
        const Json checked = checked_form(opened["form"]);
        ASSERT_EQ(checked["state"], "ready") << checked.dump();
        const Request saved = std::get<Request>(request_of_line(line, Request{}));
        const Request again = std::get<Request>(request_of_line(checked["line"].get<std::string>(), Request{}));
        EXPECT_EQ(analysis_json(worked_out(again)).dump(), analysis_json(worked_out(saved)).dump()) << line;
        EXPECT_EQ(Json::parse(checked["line"].get<std::string>())["case"], Json::parse(line)["case"]);
        EXPECT_EQ(Json::parse(checked["line"].get<std::string>())["notes"], Json::parse(line)["notes"]);
    }
    const Json opened = opened_case(R"j({"calculation":"skid-speed","inputs":{"distance":"30m..40m","drag":".7"},"case":7})j");
    EXPECT_EQ(opened["form"]["inputs"]["distance"], row("range", "m", {"30", "40"}));
    EXPECT_EQ(opened["form"]["trials"], "1000000");
    EXPECT_EQ(opened["form"]["case"], "7");
}

}  // namespace
}  // namespace korvanex::uncertainty
