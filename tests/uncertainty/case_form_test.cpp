// The worksheet page's form as its core reads it: each field's verdict as it
// is typed, the state of the whole, the request a filled form makes, and a
// saved case opened again, refused exactly where `korvanex calc --batch`
// answers its line with an error; a case on the form, checked by the case's
// own check part by part as it is filled in, each refusal at its field,
// saved as the file `korvanex case` reads and opened again.
#include <gtest/gtest.h>

#include <string>

#include "uncertainty/reports/case_form.h"
#include "uncertainty/request/case_file.h"
#include "uncertainty/request/request_line.h"

namespace korvanex::uncertainty {
namespace {

// Tests build a form as JSON from small helpers, hand it to checked_form and compare parts of the
// verdict that comes back. The helpers nest: a row stands among a step's inputs or, given a name
// and a source, becomes a measurement, and both go into a whole form. The verdict mirrors the
// form's shape, with a reason at the part refused and one state over the whole: "editing", "error"
// or "ready". The later tests go the other way too: opened_case turns a file's text into a form,
// and that form goes back through checked_form. The tests share no state, since each starts from a
// fresh form and changes its own copy.
Json row(std::string_view kind, std::string_view unit, std::vector<std::string> numbers) {
    return {{"kind", kind}, {"unit", unit}, {"numbers", numbers}};
}

// A form of one calculation: one step, no measurement.
Json one_step_form(std::string_view calculation, const Json& inputs) {
    // The settings are texts, even the trials and the seed, because the form holds what was typed;
    // turning them into numbers is part of what is tested. The step's name is empty and there are
    // no measurements, which is how a single calculation differs from a case here.
    return {{"measurements", Json::array()},
            {"correlations", Json::array()},
            {"steps", Json::array({{{"name", ""}, {"calculation", calculation}, {"inputs", inputs}}})},
            {"trials", "1000"},
            {"digits", "2"},
            {"seed", "7"},
            {"coverage", "0.95"},
            {"case", "K-7"},
            {"notes", "dry asphalt"}};
}

// skid-speed with a distance in feet and the drag factor's row given.
Json skid_form(const Json& drag, const Json& distance = row("fixed", "ft", {"100"})) {
    // The default distance of 100 ft keeps the sums easy to follow: a drag factor of -.7 gives a
    // product of -70 in the message expected further down.
    return one_step_form("skid-speed", {{"distance", distance}, {"drag", drag}});
}

// The verdicts of the one step's fields and rows.
const Json& fields(const Json& checked) { return checked["steps"][0]["fields"]; }
// A field verdict is a list with one entry for each number of the row, while a row verdict is one
// text for the numbers taken together. Both helpers return a reference into the verdict they are
// given, so that verdict must outlive the use; a temporary works only within one expression, as
// inside an EXPECT_EQ.
const Json& rows(const Json& checked) { return checked["steps"][0]["rows"]; }

// The range and GUM of a request that is ready.
Analysis worked_out(const Request& request) {
    // Both std::get and the steps before it expect a request that passes its checks: if it is not
    // Ready, std::get throws and the test fails there instead of comparing a wrong result.
    return analysis_before_monte_carlo(std::get<Ready>(ready_for_methods(request, std::nullopt)));
}

// One text typed as the drag factor, with the verdict on that number and the state it gives the
// whole form. The distance is valid in each case, so the state depends on this text alone.
struct Field {
    const char* typed;
    const char* verdict;  // "" read, "missing", or why it is refused
    const char* state;
};

class DragField : public ::testing::TestWithParam<Field> {};

// The row is fixed and has no unit, so its one number has the verdict at index 0. The last check
// ties the request to the state in both directions: a form that is ready must carry one, and a
// form being edited or in error must not, so that nothing can be run from it.
TEST_P(DragField, IsReadAsAScreenReadsAnAnswer) {
    const Json checked = checked_form(skid_form(row("fixed", "", {GetParam().typed})));
    EXPECT_EQ(fields(checked)["drag"][0], GetParam().verdict);
    EXPECT_EQ(checked["state"], GetParam().state);
    EXPECT_EQ(checked.contains("request"), std::string(GetParam().state) == "ready");
}

// An empty or blank text is "missing" and leaves the form in "editing", while a text that cannot
// be read is an "error". The two ends of the number range differ: 1E39 is refused as an overflow,
// but the tiny 1E-39 is accepted and the calculation still has a result.
INSTANTIATE_TEST_SUITE_P(Table, DragField,
                         ::testing::Values(Field{".75", "", "ready"}, Field{"5%", "", "ready"},
                                           Field{"1E-39", "", "ready"},
                                           Field{"", "missing", "editing"}, Field{"  ", "missing", "editing"},
                                           Field{"12a", "'a' is no unit of a number without a unit", "error"}, Field{"1,2", "not a number", "error"},
                                           Field{"1..2", "not a number", "error"},
                                           Field{"1E39", "too large: Overflow", "error"},
                                           Field{"3m", "'m' is no unit of a number without a unit", "error"}));

// Three places can hold a reason: the field for one number, the row for numbers that do not fit
// together, and "problem" for a calculation that fails although its rows are fine.
TEST(CheckedForm, SaysWhyARowOrTheWholeIsRefused) {
    // Both numbers read well by themselves, so their field verdicts stay empty and the reason
    // stands at the row: .8 as LOW is above .65 as HIGH.
    const Json low_above_high = checked_form(skid_form(row("range", "", {".8", ".65"})));
    EXPECT_EQ(low_above_high["state"], "error");
    EXPECT_EQ(rows(low_above_high)["drag"], "LOW is greater than HIGH");
    EXPECT_EQ(fields(low_above_high)["drag"], Json::array({"", ""}));

    // A range from 0 to 0 is in order, as LOW is not above HIGH, so the row passes. Only the
    // calculation finds that it cannot work with a drag factor of zero, and the reason moves to
    // "problem".
    const Json zero_guard =
        checked_form(one_step_form("skid-distance", {{"speed", row("fixed", "mph", {"30"})}, {"drag", row("range", "", {"0", "0"})}}));
    EXPECT_EQ(zero_guard["state"], "error");
    EXPECT_EQ(zero_guard["problem"], "no result: 'drag' must not be zero");

    // A negative number is a valid number, so neither the field nor the row refuses it. The
    // calculation fails at its square root: 100 ft × -.7 = -70.
    const Json failing = checked_form(skid_form(row("fixed", "", {"-.7"})));
    EXPECT_EQ(failing["problem"],
              "Illegal function call at address 0008:0005: square root of D × f = -70 (a skid's length and a drag "
              "factor are positive)");

    // A refused field outweighs a missing one.
    const Json both = checked_form(skid_form(row("range", "", {"12a", ""})));
    EXPECT_EQ(both["state"], "error");
    // The second number is still reported as missing although the first already puts the form in
    // error; one refusal must not hide the verdict on its neighbour.
    EXPECT_EQ(fields(both)["drag"], Json::array({"'a' is no unit of a number without a unit", "missing"}));
}

TEST(CheckedForm, ChecksTrialsSeedAndCoverage) {
    // One setting changed to one text. An empty verdict means the text is accepted.
    struct Setting {
        const char* name;
        const char* typed;
        const char* verdict;
    };
    // The four rules are spelled out in full because the verdict must match the whole message,
    // limits included. A change to a limit in the core has to be made here too.
    const char* trials_rule = "must be a whole number from 1 to 1000000000 or auto";
    const char* digits_rule = "must be a whole number from 1 to 2";
    const char* seed_rule = "must be a whole number from 0 to 18446744073709551615";
    const char* coverage_rule = "must be a number between 0 and 1";
    // As the command line reads the same texts: blanks, signs and bases are
    // refused, "010" is ten.
    for (const Setting& setting : {Setting{"trials", "0", trials_rule}, Setting{"trials", "1000000001", trials_rule},
                                   Setting{"trials", "1e6", trials_rule}, Setting{"trials", "", trials_rule},
                                   Setting{"trials", "1 ", trials_rule}, Setting{"trials", " 1", trials_rule},
                                   Setting{"trials", "+1", trials_rule}, Setting{"trials", "010", ""},
                                   Setting{"trials", "auto", ""}, Setting{"trials", "Auto", trials_rule},
                                   Setting{"digits", "1", ""}, Setting{"digits", "3", digits_rule},
                                   Setting{"seed", "-1", seed_rule}, Setting{"seed", "18446744073709551616", seed_rule},
                                   Setting{"seed", "1 ", seed_rule}, Setting{"seed", "0x10", seed_rule},
                                   Setting{"coverage", "1", coverage_rule}, Setting{"coverage", "0x.8", coverage_rule},
                                   Setting{"coverage", "+.5", coverage_rule}, Setting{"coverage", " .9", coverage_rule},
                                   Setting{"coverage", ".9", ""}, Setting{"coverage", "95E-2", ""},
                                   Setting{"seed", "18446744073709551615", ""}}) {
        // A new form for each entry, so that a refused setting cannot spill into the next one. The
        // rows are valid, which leaves the setting as the only possible cause of an error.
        Json form = skid_form(row("range", "", {".65", ".8"}));
        form[setting.name] = setting.typed;
        const Json checked = checked_form(form);
        EXPECT_EQ(checked["settings"][setting.name], setting.verdict) << setting.name << "=" << setting.typed;
        // A setting has no "editing" state in between: empty trials break the rule and give
        // "error", whereas an empty number in a row is only "missing".
        EXPECT_EQ(checked["state"], *setting.verdict == '\0' ? "ready" : "error") << setting.typed;
    }
    // The verdict alone would not show how the text was read. The request must carry 10, where
    // reading the leading zero as a sign of octal would give 8.
    Json leading_zero = skid_form(row("range", "", {".65", ".8"}));
    leading_zero["trials"] = "010";
    EXPECT_EQ(Json::parse(checked_form(leading_zero)["request"].get<std::string>())["trials"], 10);
    // A billion is the highest count the rule for trials allows, so this text passes the rule and
    // is refused for the memory it needs. The reason still stands at the trials setting, where the
    // user can lower it.
    Json huge = skid_form(row("range", "", {".65", ".8"}));
    huge["trials"] = "1000000000";
    EXPECT_EQ(checked_form(huge)["settings"]["trials"],
              "Monte Carlo needs about 11.2 GB of memory, more than the 1.0 GB the page may take");
}

// The numbers carry the row's unit unless they have one of their own, and
// the line holds every setting.
TEST(CheckedForm, MakesTheBatchLineOfTheForm) {
    // The distance row has the unit m, and its second number brings its own. So "30" becomes 30m
    // while "100ft" keeps its feet, and the text is 30m..100ft. The drag factor has no unit, so
    // its numbers go in as typed.
    const Json checked = checked_form(skid_form(row("normal", "", {".7", ".02"}), row("range", "m", {"30", "100ft"})));
    ASSERT_EQ(checked["state"], "ready");
    // The request has no case reference and no notes; the line below is the same text with these
    // two added. The digits setting is in neither, as the form asks for a fixed count of trials;
    // it is written when trials are "auto".
    EXPECT_EQ(checked["request"],
              R"j({"calculation":"skid-speed","inputs":{"distance":"30m..100ft","drag":"normal(.7,.02)"},)j"
              R"j("trials":1000,"seed":7,"coverage":0.95})j");
    EXPECT_EQ(checked["line"],
              R"j({"calculation":"skid-speed","inputs":{"distance":"30m..100ft","drag":"normal(.7,.02)"},)j"
              R"j("trials":1000,"seed":7,"coverage":0.95,"case":"K-7","notes":"dry asphalt"})j");
    // With uncertain inputs the verdict has no finished result, so the page must take its figures
    // from a run of the request. Until then "shown" offers the point value.
    EXPECT_EQ(checked["uncertain"], true);
    EXPECT_FALSE(checked.contains("result"));
    EXPECT_EQ(checked["given"], "calculation");
    // The point takes the middle of the range: 30 m is 98.4252 ft, halfway to 100 ft is 99.2126
    // ft, and 5.5 × the square root of 99.2126 × .7 is 45.83478 mph.
    EXPECT_EQ(checked["shown"][0]["results"][0]["point"], "45.83478 mph (73.76392 km/h)");
    EXPECT_FALSE(checked["shown"][0]["results"][0].contains("range"));
}

// A form without an uncertain input is done at once: its result is the
// object the command prints for the same request.
TEST(CheckedForm, GivesAPointCalculationsWholeResult) {
    // 30.48 m is exactly 100 ft, and both rows are fixed, so nothing is left for Monte Carlo to
    // do.
    const Json checked = checked_form(skid_form(row("fixed", "", {".75"}), row("fixed", "m", {"30.48"})));
    ASSERT_EQ(checked["state"], "ready");
    // The expected side is made without the form, from the texts a command line would hold. The
    // result is compared as dumped text, so the order of the keys and the way numbers are written
    // count as well as the values.
    EXPECT_EQ(checked["result"], analysis_json(worked_out(one_calculation("skid-speed", {{"distance", "30.48m"}, {"drag", ".75"}})))
                                     .dump());
}

TEST(CheckedForm, LeavesOutAnOptionalInputLeftEmptyButNotOneItNeeds) {
    // Speeds 3 and 4 are the inputs under test; the first two are fixed at 30 and 40 mph, whose
    // combination is a round number.
    const auto combined = [](const char* speed3, const char* speed4) {
        return checked_form(one_step_form("combined-speed", {{"speed1", row("fixed", "mph", {"30"})},
                                                             {"speed2", row("fixed", "mph", {"40"})},
                                                             {"speed3", row("fixed", "mph", {speed3})},
                                                             {"speed4", row("fixed", "mph", {speed4})}}));
    };
    EXPECT_EQ(combined("", "")["state"], "ready");
    // The empty speeds are left out of the calculation: the square root of 30² + 40² is 50 mph,
    // and 50 × 1.609344 is 80.4672 km/h.
    EXPECT_EQ(combined("", "")["shown"][0]["results"][0]["point"], "50 mph (80.4672 km/h)");
    // An optional field left empty gets an empty verdict, not "missing"; otherwise the form would
    // stay in "editing" and never be ready.
    EXPECT_EQ(fields(combined("", ""))["speed3"], Json::array({""}));
    // Speed 4 needs speed 3 before it. Each field is fine by itself, so the reason is the
    // calculation's and stands in "problem".
    EXPECT_EQ(combined("", "10")["problem"], "missing input 'speed3'");
}

TEST(FormCatalogue, OffersTheChainedInputsTheChoiceAndEachInputsUnits) {
    const Json catalogue = form_catalogue()["calculations"];
    ASSERT_EQ(catalogue.size(), 12u);
    // Looks an entry up by name, so the test does not depend on the order of the catalogue. An
    // unknown name gives a null value, on which the comparisons with real content below fail.
    const auto entry = [&catalogue](std::string_view name) {
        for (const Json& calculation : catalogue)
            if (calculation["calculation"] == name) return calculation;
        return Json();
    };
    // A chained input can be worked out from other inputs in place of being typed: the drag factor
    // from a test speed and a test skid, the yaw radius from a chord and an ordinate.
    EXPECT_EQ(entry("skid-speed")["chains"], Json::parse(R"j([{"input":"drag","from":["test-speed","test-skid"]}])j"));
    EXPECT_EQ(entry("yaw-speed")["chains"], Json::parse(R"j([{"input":"radius","from":["chord","ordinate"]}])j"));
    EXPECT_EQ(entry("skid-speed")["inputs"][0],
              Json::parse(R"j({"name":"distance","unit":"ft","meaning":"length of the accident skid",)j"
                          R"j("units":[{"name":"ft","shown":"ft"},{"name":"m","shown":"m"}],"optional":false})j"));
    EXPECT_EQ(entry("skid-speed")["inputs"][1]["optional"], false);  // chained, not optional
    EXPECT_EQ(entry("combined-speed")["inputs"][2]["optional"], true);
    EXPECT_EQ(entry("damage-speed")["choice"]["default"], "no");
    EXPECT_EQ(entry("energy-speed")["items"], Json::array({12}));
    // A missing entry would look null here too, so this line relies on the one before it, which
    // shows that energy-speed is in the catalogue.
    EXPECT_TRUE(entry("energy-speed")["choice"].is_null());
}

// Two stretches of one skid sharing their drag factor, their speeds
// combined, as the page sends it: the distances correlated, the second
// taken in metres, the combined speed converted by a step of its own value.
Json measurement(std::string_view name, std::string_view kind, std::string_view unit, std::vector<std::string> numbers,
                 std::string_view source = "") {
    // A measurement is a row with two more keys, so the kinds, units and numbers of measurements
    // and of a step's own values are made in one place.
    Json json = row(kind, unit, std::move(numbers));
    json["name"] = name;
    json["source"] = source;
    return json;
}

// A row that takes its value from elsewhere: "@d1" names a measurement, "@first.speed" a result of
// an earlier step. An empty reference stands for a choice not made yet.
Json from(std::string_view reference) { return {{"kind", "from"}, {"from", reference}}; }

// The name matters once a later step refers to this one; one_step_form leaves it empty.
Json step(std::string_view name, std::string_view calculation, const Json& inputs) {
    return {{"name", name}, {"calculation", calculation}, {"inputs", inputs}};
}

// The tests below address this form by position: measurements 0 to 2 are f, d1 and d2, and steps 0
// to 3 are first, second, impact and fps. Adding or moving one shifts the pointers and indices
// they use. The steps must also stay in this order, as a step may take results of earlier steps
// only. The empty third speed checks that an optional input is left out of the file.
Json two_stretches_form() {
    return {{"measurements", Json::array({measurement("f", "uniform", "", {".65", ".80"}, "friction table"),
                                          measurement("d1", "normal", "ft", {"60", "2"}, "tape"),
                                          measurement("d2", "normal", "m", {"12.2", ".6"})})},
            {"correlations", Json::array({{{"between", {"d1", "d2"}}, {"r", ".5"}}})},
            {"steps", Json::array({step("first", "skid-speed", {{"distance", from("@d1")}, {"drag", from("@f")}}),
                                   step("second", "skid-speed", {{"distance", from("@d2")}, {"drag", from("@f")}}),
                                   step("impact", "combined-speed",
                                        {{"speed1", from("@first.speed")}, {"speed2", from("@second.speed")},
                                         {"speed3", row("fixed", "mph", {""})}}),
                                   step("fps", "mph-to-fps", {{"speed", from("@impact.speed")}})})},
            {"trials", "1000"},
            {"digits", "2"},
            {"seed", "7"},
            {"coverage", "0.95"},
            {"case", "CR 2027-001"},
            {"notes", "one road surface"}};
}

// The case's file as `korvanex case` reads it, and the form that makes it.
TEST(CaseForm, MakesTheFileThatKorvanexCaseReads) {
    const Json checked = checked_form(two_stretches_form());
    // Stops here with the whole verdict printed, since the line and the request read below exist
    // only for a form that is ready.
    ASSERT_EQ(checked["state"], "ready") << checked.dump();
    EXPECT_EQ(checked["given"], "case");
    EXPECT_EQ(checked["matrix"], "");
    // The typed texts of the values are kept, so .80 keeps its zero, and the unit is written at
    // each number: 60 and 2 in feet become normal(60ft,2ft). The coefficient and the settings
    // become JSON numbers, .5 being written as 0.5. Empty parts are dropped: d2 has no source key
    // and impact has no speed3.
    EXPECT_EQ(checked["line"],
              R"j({"case":"CR 2027-001","notes":"one road surface","measurements":{"f":{"value":"uniform(.65,.80)",)j"
              R"j("source":"friction table"},"d1":{"value":"normal(60ft,2ft)","source":"tape"},"d2":{"value":"normal(12.2m,.6m)"}},)j"
              R"j("correlations":[{"between":["d1","d2"],"r":0.5}],"steps":[{"name":"first","calculation":"skid-speed",)j"
              R"j("inputs":{"distance":"@d1","drag":"@f"}},{"name":"second","calculation":"skid-speed","inputs":)j"
              R"j({"distance":"@d2","drag":"@f"}},{"name":"impact","calculation":"combined-speed","inputs":)j"
              R"j({"speed1":"@first.speed","speed2":"@second.speed"}},{"name":"fps","calculation":"mph-to-fps",)j"
              R"j("inputs":{"speed":"@impact.speed"}}],"trials":1000,"seed":7,"coverage":0.95})j");
    // The workers' request leaves out the case reference and the notes,
    // which the page puts into the result.
    const Json request = Json::parse(checked["request"].get<std::string>());
    EXPECT_EQ(request["case"], "");
    EXPECT_EQ(request["notes"], "");
    // Reads the saved line into a request and writes that out again. Equal JSON on both sides
    // shows that the reader and the writer agree and that no key of the file is lost on the way.
    const Json saved = Json::parse(checked["line"].get<std::string>());
    EXPECT_EQ(case_file_json(std::get<Request>(case_request_of(saved, Request{}))), saved);
    // Trials until the figures are stable, with one significant digit.
    Json adaptive = two_stretches_form();
    // Only with "auto" does the digits setting have a meaning, so only then is it written to the
    // file. The form started with two digits; one is set here to show that the typed value
    // arrives.
    adaptive["trials"] = "auto";
    adaptive["digits"] = "1";
    const Json until_stable = Json::parse(checked_form(adaptive)["line"].get<std::string>());
    EXPECT_EQ(until_stable["trials"], "auto");
    EXPECT_EQ(until_stable["digits"], 1);
    EXPECT_EQ(case_file_json(std::get<Request>(case_request_of(until_stable, Request{}))), until_stable);
    ASSERT_EQ(checked["shown"].size(), 4u);
    EXPECT_EQ(checked["shown"][2]["heading"], "Step impact: combined-speed (menu item 5)");
    // The combined speed takes no measurement directly. Its list is traced back through the steps
    // first and second to the measurements they rest on.
    EXPECT_EQ(checked["shown"][2]["results"][0]["values"], Json::array({"f", "d1", "d2"}));
    // Impact rests on both d1 and d2, which are correlated with .5. The first step uses only d1
    // and f, so the same correlation does not touch it.
    EXPECT_EQ(checked["shown"][2]["results"][0]["correlated"], true);
    EXPECT_EQ(checked["shown"][0]["results"][0]["correlated"], false);
    // The index runs on across the steps and does not start again at each: this is the first
    // result of its own step but number 3 in the case, counted from 0.
    EXPECT_EQ(checked["shown"][3]["results"][0]["index"], 3);
}

// A change to the two stretches, where the page says why it is refused, and
// what it says.
struct Placed {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each change
    // has to be complete in itself.
    void (*change)(Json& form);
    const char* at;  // a JSON pointer into the verdict
    const char* why;
};

class CaseRefusals : public ::testing::TestWithParam<Placed> {};

// The form is ready before the change, as the test of the saved file shows, so the error comes
// from that one change. The verdict is printed on failure because a reason at the wrong place is
// otherwise hard to find.
TEST_P(CaseRefusals, StandAtTheirField) {
    Json form = two_stretches_form();
    GetParam().change(form);
    const Json checked = checked_form(form);
    EXPECT_EQ(checked["state"], "error") << checked.dump();
    EXPECT_EQ(checked[Json::json_pointer(GetParam().at)], GetParam().why) << checked.dump();
}

// The pointer tells which check spoke: "numbers" for one number, "row" or "rows" for a value as a
// whole, "name", "between" and "r" for the parts of a case, "matrix" for the correlations
// together, and "problem" for a calculation that fails. That failure is expected twice: at its
// step, and above the results with "steps[0] first:" before it. There -.7 × 60 ft gives the -42 of
// the message. The names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseRefusals,
    ::testing::Values(
        Placed{"ANameGivenTwiceWhereItComesAgain", [](Json& form) { form["measurements"][2]["name"] = "d1"; },
               "/measurements/2/name", "the name is given twice"},
        Placed{"ANameOfNoLetter", [](Json& form) { form["measurements"][0]["name"] = "2f"; }, "/measurements/0/name",
               "a name is letters, digits, - and _, starting with a letter"},
        Placed{"ARowRefused", [](Json& form) { form["measurements"][1]["numbers"][1] = "0"; }, "/measurements/1/row",
               "SD must be greater than 0"},
        Placed{"ANumberRefused", [](Json& form) { form["measurements"][0]["numbers"][0] = "12a"; },
               "/measurements/0/numbers/0", "'a' is no unit of a number without a unit"},
        Placed{"AStepNamedAsAMeasurement", [](Json& form) { form["steps"][1]["name"] = "f"; }, "/steps/1/name",
               "'f' names a measurement too"},
        Placed{"AStepNameTwice", [](Json& form) { form["steps"][1]["name"] = "first"; }, "/steps/1/name",
               "the name 'first' is given twice"},
        Placed{"ALengthIntoADragFactor", [](Json& form) { form["steps"][0]["inputs"]["drag"] = from("@d1"); },
               "/steps/0/rows/drag", "@d1 is a length (ft), but 'drag' takes a drag factor"},
        Placed{"ALaterResult", [](Json& form) { form["steps"][0]["inputs"]["drag"] = from("@impact.speed"); },
               "/steps/0/rows/drag", "'impact' (steps[2]) comes later: a step takes the results of earlier steps only"},
        Placed{"AnOwnValueRefused", [](Json& form) { form["steps"][2]["inputs"]["speed3"] = row("range", "mph", {"9", "8"}); },
               "/steps/2/rows/speed3", "LOW is greater than HIGH"},
        Placed{"AUniformCorrelated", [](Json& form) { form["correlations"][0]["between"][1] = "f"; },
               "/correlations/0/between", "'f' is uniform: only normal measurements are correlated"},
        Placed{"ACoefficientOfOne", [](Json& form) { form["correlations"][0]["r"] = "1"; }, "/correlations/0/r",
               "must lie between -1 and 1"},
        Placed{"ACoefficientThatIsNoNumber", [](Json& form) { form["correlations"][0]["r"] = "+.5"; }, "/correlations/0/r",
               "must be a number"},
        Placed{"AMatrixThatCannotBe",
               [](Json& form) {
                   // Each coefficient is allowed by itself, being between -1 and 1, but d1 cannot
                   // go closely with d2, and d2 with d3, while d1 runs against d3. With .9, .9 and
                   // -.9 the determinant is 1 + 2 × (-.729) - 3 × .81 = -2.888, and a positive
                   // definite matrix needs it above 0.
                   form["measurements"].push_back(measurement("d3", "normal", "ft", {"1", "1"}));
                   form["correlations"].push_back({{"between", {"d2", "d3"}}, {"r", ".9"}});
                   form["correlations"].push_back({{"between", {"d1", "d3"}}, {"r", "-.9"}});
                   form["correlations"][0]["r"] = ".9";
               },
               "/matrix",
               "the correlations of 'd1', 'd2' and 'd3' cannot hold together: their matrix is not positive definite"},
        Placed{"AStepWithoutAResult", [](Json& form) { form["measurements"][0] = measurement("f", "fixed", "", {"-.7"}); },
               "/steps/0/problem", "Illegal function call at address 0008:0005: square root of D × f = -42 (a skid's length and a drag factor are positive)"},
        Placed{"AStepWithoutAResultAboveTheResults",
               [](Json& form) { form["measurements"][0] = measurement("f", "fixed", "", {"-.7"}); }, "/problem",
               "steps[0] first: Illegal function call at address 0008:0005: square root of D × f = -42 (a skid's length and a drag factor are positive)"},
        Placed{"TrialsBeyondThePagesMemory", [](Json& form) { form["trials"] = "1000000000"; }, "/settings/trials",
               "Monte Carlo needs about 22.4 GB of memory, more than the 1.0 GB the page may take"}),
    [](const auto& info) { return std::string(info.param.name); });

// While a part is being filled in, what is whole before it is checked: a
// measurement's name, the correlations' matrix, the steps before the first
// left empty, and a reference to a measurement not yet whole waits for it.
TEST(CaseForm, ChecksThePartsWholeSoFar) {
    Json form = two_stretches_form();
    // The second step is left unfinished here and the first is given a wrong drag factor, so the
    // check has one step to refuse before it reaches the gap.
    form["steps"][1]["inputs"]["distance"] = from("");
    form["steps"][0]["inputs"]["drag"] = from("@d2");
    // A negative coefficient is as good as a positive one, so the matrix must still pass while the
    // steps do not.
    form["correlations"][0]["r"] = "-.3";
    const Json checked = checked_form(form);
    EXPECT_EQ(checked["state"], "error");
    EXPECT_EQ(checked["matrix"], "");
    // The message gives the unit of the measurement referred to, here the metres of d2, and not
    // the feet that d1 has.
    EXPECT_EQ(checked["steps"][0]["rows"]["drag"], "@d2 is a length (m), but 'drag' takes a drag factor");
    // The steps after the first one not whole wait for it.
    EXPECT_EQ(checked["steps"][3]["rows"], Json::object());

    Json waiting = two_stretches_form();
    // The uniform value f loses its upper end, and a repeated name is put in at the same time. The
    // name can be judged without f, so it is refused at once.
    waiting["measurements"][0]["numbers"][1] = "";
    waiting["measurements"][2]["name"] = "d1";
    const Json typed = checked_form(waiting);
    EXPECT_EQ(typed["state"], "error");
    EXPECT_EQ(typed["measurements"][0]["numbers"][1], "missing");
    EXPECT_EQ(typed["measurements"][2]["name"], "the name is given twice");
    // The first step takes its drag factor from f, which is not whole. It gets no row verdict yet,
    // since a refusal now would blame the step for a number still to be typed.
    EXPECT_EQ(typed["steps"][0]["rows"], Json::object());

    Json empty = two_stretches_form();
    // The only gap is a reference not chosen yet, and nothing else is wrong. So the state is
    // "editing", with no reason in "problem", even though the correlations have already been
    // checked.
    empty["steps"] = Json::array({step("first", "skid-speed", {{"distance", from("@d1")}, {"drag", from("")}})});
    const Json editing = checked_form(empty);
    EXPECT_EQ(editing["state"], "editing");
    EXPECT_EQ(editing["matrix"], "");
    EXPECT_EQ(editing["problem"], "");
}

// The case of a form without an uncertain value is done at once: its result
// is the object `korvanex case --json` prints for it.
TEST(CaseForm, GivesACaseOfPointsItsWholeResult) {
    Json form = two_stretches_form();
    form["measurements"] = Json::array({measurement("f", "fixed", "", {".7"}), measurement("d1", "fixed", "ft", {"60"}),
                                        measurement("d2", "fixed", "m", {"12.2"})});
    // The correlation has to go as well: only normal measurements may be correlated, and d1 and d2
    // are now fixed, so the form would be refused with it.
    form["correlations"] = Json::array();
    const Json checked = checked_form(form);
    ASSERT_EQ(checked["state"], "ready") << checked.dump();
    EXPECT_EQ(checked["uncertain"], false);
    // The request is read back by the same function that takes a single calculation's line, so one
    // reader serves both kinds. The result is then compared as text with that of the request
    // worked out directly.
    const Request request = std::get<Request>(request_of_line(checked["request"].get<std::string>(), Request{}));
    EXPECT_EQ(checked["result"], case_json(worked_out(request)).dump());
}

// What --batch or `korvanex case` refuses in a file that the form cannot
// hold, the page refuses with the same words; a file of more than one line
// of a batch too.
TEST(OpenedCase, RefusesWhatTheFormCannotHold) {
    struct Refusal {
        const char* file;
        const char* error;
    };
    // The entries go from the file as text, through its JSON, to a calculation and then a case. A
    // calculation must stand on one line, and an empty line before it already counts as another. A
    // case may spread over lines, as the entry with measurement 'w' does, and gets its own reason.
    // The byte \xff is not valid UTF-8, so that file is not JSON at all. Trials of 1.0 are refused
    // although the value is whole, because the number is not written as one.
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
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"1\"}, \"coverage\": 1}",
                     "'coverage' must be a number between 0 and 1"},
             Refusal{"{\"calculation\": \"skid\", \"inputs\": {}}", "unknown calculation 'skid' (korvanex calc --list names them)"},
             Refusal{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"normal(1,2\"}}",
                     "speed 'normal(1,2': normal( needs its closing bracket"},
             Refusal{"{\"calculation\": \"skid-speed\", \"inputs\": {\"distance\": \"1\", \"drag\": \".7\", \"test-skid\": \"1\"}}",
                     "'drag' and 'test-skid' are alternatives: give one of them"},
             // A case, refused where `korvanex case` refuses it.
             Refusal{"{\"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@b.speed\"}}]}",
                     "steps[0].inputs.speed: no step 'b'"},
             Refusal{"{\"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@a.speed\"}}]}",
                     "steps[0].inputs.speed: a step cannot take a result of its own"},
             Refusal{"{\"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@v\"}}]}",
                     "steps[0].inputs.speed: no measurement 'v'"},
             Refusal{"{\"measurements\": {\"v\": {\"value\": \"normal(1,1)\"}}, \"correlations\": [{\"between\": [\"v\", \"w\"], \"r\": 0.5}],\n"
                     " \"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@v\"}}]}",
                     "correlations[0].between: no measurement 'w'"},
             Refusal{"{\"steps\": [], \"steps\": []}", "key 'steps' is given twice"},
             Refusal{"{\"steps\": [], \"stepz\": []}",
                     "stepz: not a key here (the keys: case, notes, measurements, correlations, steps, trials, digits, seed, "
                     "coverage)"},
         }) {
        // The whole answer is compared, so a refused file must give the error and nothing else, in
        // particular no half-filled form beside it.
        EXPECT_EQ(opened_case(refusal.file), Json({{"error", refusal.error}})) << refusal.file;
    }
}

// What the form can hold but the check refuses opens, and stands at its
// field as if it had been typed.
TEST(OpenedCase, OpensWhatTheFormHoldsWithTheReasonAtItsField) {
    struct Opened {
        const char* file;
        const char* at;
        const char* why;
    };
    // These files are well formed and fit the form's fields, so only the check of the form can
    // object. The reasons fall at four levels: the calculation, one number, the matrix and a name.
    // The matrix entry uses .9, .9 and -.9 again, which cannot hold together.
    for (const Opened& opened : {
             Opened{"{\"calculation\": \"skid-distance\", \"inputs\": {\"speed\": \"30\", \"drag\": \"0\"}}",
                    "/problem", "no result: 'drag' must not be zero"},
             Opened{"{\"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"12a\"}}", "/steps/0/fields/speed/0",
                    "'a' is no unit of a speed (mph, kmh, fps, mps)"},
             Opened{"{\"measurements\": {\"d1\": {\"value\": \"normal(1,1)\"}, \"d2\": {\"value\": \"normal(1,1)\"},"
                    " \"d3\": {\"value\": \"normal(1,1)\"}},\n \"correlations\": [{\"between\": [\"d1\", \"d2\"], \"r\": 0.9},"
                    " {\"between\": [\"d2\", \"d3\"], \"r\": 0.9}, {\"between\": [\"d1\", \"d3\"], \"r\": -0.9}],\n"
                    " \"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@d1\"}}]}",
                    "/matrix", "the correlations of 'd1', 'd2' and 'd3' cannot hold together: their matrix is not positive definite"},
             Opened{"{\"measurements\": {\"2d\": {\"value\": \"1\"}}, \"steps\": [{\"name\": \"a\", \"calculation\": \"mph-to-fps\","
                    " \"inputs\": {\"speed\": \"@2d\"}}]}",
                    "/measurements/0/name", "a name is letters, digits, - and _, starting with a letter"},
         }) {
        const Json form = opened_case(opened.file);
        // Reading the form out of an answer that holds an error would fail without saying why, so
        // the test stops here and prints the answer.
        ASSERT_TRUE(form.contains("form")) << form.dump();
        const Json checked = checked_form(form["form"]);
        EXPECT_EQ(checked["state"], "error") << opened.file;
        EXPECT_EQ(checked[Json::json_pointer(opened.at)], opened.why) << checked.dump();
    }
}

// A case opened fills the form so that, read again, it makes the same
// request: the saved texts, the settings (a seed beyond a double's digits
// too), the case reference and the notes.
TEST(OpenedCase, FillsTheFormThatMakesTheSameRequest) {
    // The case file is made from the form itself and not written out again, so it follows any
    // change to the two stretches.
    const std::string case_file = checked_form(two_stretches_form())["line"].get<std::string>();
    // The lines differ in what the form has to carry back: units within a range, chained inputs
    // with a triangular value, a yes-or-no choice, trials until stable, and a whole case. The
    // first seed is 2^64 - 1; a double holds 53 bits exactly and would round it, so the seed must
    // pass through as text or as a whole number.
    for (const std::string& line : {
             std::string(R"j({"calculation":"skid-speed","inputs":{"distance":"30m..40m","drag":"normal(.7,.02)"},"trials":500,"seed":18446744073709551615,"coverage":0.9,"case":"K-7","notes":"wet"})j"),
             std::string(R"j({"calculation":"skid-speed","inputs":{"distance":"30m..100ft","test-speed":"triangular(28,30,33)","test-skid":"40"},"trials":1,"seed":0,"coverage":0.5,"case":"","notes":""})j"),
             std::string(R"j({"calculation":"damage-speed","inputs":{"weight":"1400kg","factor":"uniform(5000,6000)","rear-or-side":"YES"},"trials":1000,"seed":1,"coverage":0.95,"case":"","notes":""})j"),
             std::string(R"j({"calculation":"mph-to-fps","inputs":{"speed":"normal(30,1)"},"trials":"auto","digits":1,"seed":3,"coverage":0.95,"case":"","notes":""})j"),
             case_file,
         }) {
        // The added newline stands for the end of line a saved file has; it must not count as a
        // second line.
        const Json opened = opened_case(line + "\n");
        ASSERT_TRUE(opened.contains("form")) << opened.dump();
        const Json checked = checked_form(opened["form"]);
        ASSERT_EQ(checked["state"], "ready") << checked.dump();
        const Request saved = std::get<Request>(request_of_line(line, Request{}));
        const Request again = std::get<Request>(request_of_line(checked["line"].get<std::string>(), Request{}));
        const bool whole_case = saved.given == Given::whole_case;
        // A case and a single calculation print different objects, so the kind is taken from the
        // saved request and used for both sides. A form that came back as the other kind would
        // then not match.
        const auto json = [whole_case](const Request& request) {
            return (whole_case ? case_json(worked_out(request)) : analysis_json(worked_out(request))).dump();
        };
        EXPECT_EQ(json(again), json(saved)) << line;
        // The case reference and the notes are compared by themselves, directly from the two
        // lines, so that losing them cannot pass unnoticed.
        EXPECT_EQ(Json::parse(checked["line"].get<std::string>())["case"], Json::parse(line)["case"]);
        EXPECT_EQ(Json::parse(checked["line"].get<std::string>())["notes"], Json::parse(line)["notes"]);
    }
    // For a file the form wrote itself the demand is stricter: opening and checking it must give
    // back the same text, character for character.
    EXPECT_EQ(checked_form(opened_case(case_file)["form"])["line"], case_file);
    // Pretty-printed, as `korvanex case` takes it too.
    EXPECT_EQ(checked_form(opened_case(Json::parse(case_file).dump(2))["form"])["line"], case_file);
    // A file without settings and with a number as its case reference. The form gets a default of
    // 1000000 trials and the reference as the text "7", since its fields hold texts.
    const Json opened = opened_case(R"j({"calculation":"skid-speed","inputs":{"distance":"30m..40m","drag":".7"},"case":7})j");
    // The unit the two ends share is taken out of the text and put at the row: 30m..40m becomes
    // the unit m with 30 and 40.
    EXPECT_EQ(opened["form"]["steps"][0]["inputs"]["distance"], row("range", "m", {"30", "40"}));
    EXPECT_EQ(opened["form"]["trials"], "1000000");
    EXPECT_EQ(opened["form"]["case"], "7");
    const Json measurements = opened_case(case_file)["form"]["measurements"];
    // The reverse of writing the file: normal(60ft,2ft) is taken apart into the unit ft with 60
    // and 2, and the source comes along.
    EXPECT_EQ(measurements[1], measurement("d1", "normal", "ft", {"60", "2"}, "tape"));
    // The numbers come back as they were typed; .80 must not turn into .8 or 0.8, or the saved
    // text would change each time a case is opened.
    EXPECT_EQ(measurements[0], measurement("f", "uniform", "", {".65", ".80"}, "friction table"));
}

}  // namespace
}  // namespace korvanex::uncertainty
