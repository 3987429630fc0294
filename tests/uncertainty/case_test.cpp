// A case of several calculations that share measurements, worked out as
// one: every refusal naming its place, and each method against what must
// hold for the chain as a whole: the single calculation the chain amounts
// to, the closed form with the covariance terms, an independent simulation
// of correlated normals, and the same bits on any number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "formulas/skid.h"
#include "formulas/yaw_radius.h"
#include "uncertainty/request/analysis.h"
#include "uncertainty/request/case_file.h"
#include "uncertainty/methods/parallel.h"
#include "uncertainty/reports/report_json.h"

namespace korvanex::uncertainty {
namespace {

using namespace literals;

// Two stretches of one skid with one drag factor, their speeds combined.
const Json two_stretches = Json::parse(R"json({
  "case": "CR 2027-001",
  "measurements": {
    "f":  {"value": "uniform(0.65,0.80)", "source": "friction table, travelled asphalt"},
    "d1": {"value": "normal(60ft,0.5ft)", "source": "tape, first stretch"},
    "d2": {"value": "normal(40ft,0.5ft)"}},
  "steps": [
    {"name": "first",  "calculation": "skid-speed", "inputs": {"distance": "@d1", "drag": "@f"}},
    {"name": "second", "calculation": "skid-speed", "inputs": {"distance": "@d2", "drag": "@f"}},
    {"name": "impact", "calculation": "combined-speed", "inputs": {"speed1": "@first.speed", "speed2": "@second.speed"}}]})json");

// Reads the case on top of a default Request and then prepares it, handing back the first refusal
// of either stage. A test therefore sees one kind of answer whether the fault lay in the JSON
// itself or came to light in prepare.
std::variant<Case, Refusal> checked(const Json& json) {
    auto request = case_request_of(json, Request{});
    if (auto* refusal = std::get_if<Refusal>(&request)) return *refusal;
    return prepare(std::get<Request>(request));
}

// For cases that must be accepted. ADD_FAILURE records the message but does not stop, so after a
// refusal the std::get below throws and ends the test with the reason already logged. The trial
// count is set after prepare and so replaces whatever the JSON asked for.
Case prepared(const Json& json, std::uint64_t trials = 1000) {
    auto found = checked(json);
    if (auto* refusal = std::get_if<Refusal>(&found)) ADD_FAILURE() << case_message(*refusal);
    Case ready = std::get<Case>(std::move(found));
    ready.trials = trials;
    return ready;
}

// Runs every method on a prepared case in the order they need: the nominal check, then everything
// that comes before Monte Carlo, then the draws. A failing step is logged first, and std::get then
// throws, as in prepared.
Analysis analysed(const Case& ready, unsigned threads = 1) {
    auto found = ready_for_methods(ready, std::nullopt);
    if (auto* failure = std::get_if<StepFailure>(&found)) ADD_FAILURE() << case_message(*failure);
    Analysis analysis = analysis_before_monte_carlo(std::get<Ready>(found));
    MonteCarlo monte_carlo = monte_carlo_of(ready);
    Workers workers(threads);
    // The draws must be finished before results is called, since the statistics are made from
    // them. The same workers serve both, so the thread count given to this function covers the
    // drawing and the summing up.
    run_monte_carlo(monte_carlo, workers, [](double) {});
    analysis.monte_carlo = monte_carlo.results(ready.coverage, workers.parallel_for());
    return analysis;
}

// Goes from the JSON to all results on one thread, which is enough wherever the number of threads
// is not what is tested.
Analysis analysed(const Json& json, std::uint64_t trials) { return analysed(prepared(json, trials)); }

// A single calculation as a case of one step of its own values.
Json one_step(const std::string& calculation, const Json& inputs) {
    // The fixed step name "only" is what the tests later pass to figures. With no measurements in
    // the case, each input becomes a value belonging to this step alone.
    Json step = {{"name", "only"}, {"calculation", calculation}, {"inputs", inputs}};
    // Json::array is spelt out because a single value in braces could be taken for the value
    // itself instead of a list of one.
    return {{"steps", Json::array({step})}};
}

// The index in the chain of the result STEP.RESULT.
std::size_t result_index(const Analysis& analysis, const std::string& step, const std::string& result) {
    // results_of gives the indices of one step's results in the chain's flat list. That index also
    // selects the entry in ranges, budgets and monte_carlo, so it must come from the chain and not
    // be counted within the step.
    const Case& ready = analysis.prepared;
    for (std::size_t s = 0; s < ready.steps.size(); ++s)
        for (const std::size_t r : ready.results_of(s))
            if (ready.steps[s].name == step && ready.chain.results()[r].step->name == result) return r;
    // A misspelt name fails the test here, and the index of the first result is returned so that
    // the caller can carry on to its own checks.
    ADD_FAILURE() << "no result " << step << "." << result;
    return 0;
}

// The point stays a Real so that tests can ask for exact equality. The range ends and u are plain
// doubles, as they are compared within a tolerance.
struct Figures {
    Real point;
    double range_low;
    double range_high;
    double u;
    MonteCarloResult::Statistics monte_carlo;
};

// Gathers what each method found for one result. Ranges, budgets and statistics are looked up by
// result, but points by link and then by quantity within that link. The optional parts are
// dereferenced without a check, so call this only for results on which every method succeeded.
Figures figures(const Analysis& analysis, const std::string& step, const std::string& result) {
    const std::size_t r = result_index(analysis, step, result);
    const Chain::Result& found = analysis.prepared.chain.results()[r];
    return {analysis.points[found.link][found.step->quantity], analysis.ranges[r].low->value.to_double(),
            analysis.ranges[r].high->value.to_double(), analysis.budgets[r]->u, *analysis.monte_carlo[r].statistics};
}

// Two Monte Carlo runs of the same distribution from different draws agree
// within five of their combined standard errors.
void expect_same_distribution(const MonteCarloResult::Statistics& a, const MonteCarloResult::Statistics& b, double trials) {
    // The averaged sd stands for the common spread of both runs. A mean of n draws has a standard
    // error of sd/√n and the difference of two such means √2 times that, so at 200000 trials the
    // means may differ by about 0.016 sd.
    const double sd = (a.sd + b.sd) / 2;
    EXPECT_NEAR(a.mean, b.mean, 5 * sd * std::sqrt(2 / trials));
    // The sd of n near normal draws has a standard error of sd/√(2n). For the difference of two
    // runs the 2 cancels, which leaves sd·√(1/n).
    EXPECT_NEAR(a.sd, b.sd, 5 * sd * std::sqrt(1 / trials));
    // A 2.5 % quantile of a near normal: √(p(1 − p)/n)/density, twice over.
    const double quantile = 5 * std::sqrt(2 * 0.025 * 0.975 / trials) * sd * std::sqrt(2 * 3.14159265358979) /
                            std::exp(-1.959964 * 1.959964 / 2);
    // One width serves both ends because the normal density is the same at −1.96 and +1.96. Few
    // draws fall out there, so the bound is wider than for the mean: about 0.042 sd at 200000
    // trials. The formula assumes an interval that leaves 2.5 % on each side.
    EXPECT_NEAR(a.low.to_double(), b.low.to_double(), quantile);
    EXPECT_NEAR(a.high.to_double(), b.high.to_double(), quantile);
}

// The tolerances of the comparisons shrink with the root of this number. It also equals the count
// of draws in the simulations written out below, whose bounds use one n for both sides, so change
// them together.
constexpr std::uint64_t trials = 200000;

// The drag factor can be taken out of the root only because both steps refer to the same @f. At
// the nominal values both ways give 5.5·√(100·0.725), about 46.83 mph.
TEST(Case, OfTwoStretchesIsTheSkidOfTheirWholeLength) {
    // √(S1² + S2²) = 5.5·√((D1 + D2)·f): the impact speed is the skid speed of
    // 100 ft, normal with sd √0.5, at the same drag factor.
    const Analysis chain = analysed(two_stretches, trials);
    // Independent lengths add their variances: √(0.5² + 0.5²) = 0.7071068. That figure is rounded
    // to seven decimals, so the comparisons below allow a relative 1e-6 instead of asking for
    // equality.
    const Analysis whole =
        analysed(one_step("skid-speed", {{"distance", "normal(100,0.7071068)"}, {"drag", "uniform(0.65,0.80)"}}), trials);
    // The range needs a case of its own. A normal is searched to 3 sd on each side, so the two
    // stretches span 58.5 to 61.5 and 38.5 to 41.5 ft, together 97 to 103. The single normal above
    // would reach only about 100 ± 2.12. One trial is enough, since only the range ends are read.
    const Analysis box = analysed(one_step("skid-speed", {{"distance", "97..103"}, {"drag", "uniform(0.65,0.80)"}}), 1);
    const Figures impact = figures(chain, "impact", "speed");
    const Figures skid = figures(whole, "only", "speed");
    EXPECT_NEAR(impact.point.to_double(), skid.point.to_double(), 1e-6 * skid.point.to_double());
    EXPECT_NEAR(impact.u, skid.u, 1e-6 * skid.u);
    const Figures ends = figures(box, "only", "speed");
    // The ends lie where length and drag are both lowest or both highest: 5.5·√(97·0.65) ≈ 43.67
    // and 5.5·√(103·0.80) ≈ 49.93.
    EXPECT_NEAR(impact.range_low, ends.range_low, 1e-6 * ends.range_low);
    EXPECT_NEAR(impact.range_high, ends.range_high, 1e-6 * ends.range_high);
    expect_same_distribution(impact.monte_carlo, skid.monte_carlo, trials);
}

// One row of the table below: which way the drag factor enters, and the Monte Carlo sd and
// interval ends expected for the impact speed, in mph.
struct NoteFigures {
    const char* name;
    bool shared;  // one drag factor for both stretches, or one each as a copied result gives
    double sd;
    double low;
    double high;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NoteFigures. Without it a failure would show the bytes of the struct in place of its name.
void PrintTo(const NoteFigures& figures, std::ostream* out) { *out << figures.name; }

class SharedDragFactor : public ::testing::TestWithParam<NoteFigures> {};

// With exact lengths the drag factor is the only source of spread. Shared, it moves both speeds
// together: 46.83·(0.0433/0.725)/2 ≈ 1.40. With one factor each the errors partly cancel, by
// √(0.6² + 0.4²) ≈ 0.721, which gives 1.01.
TEST_P(SharedDragFactor, GivesTheSpreadThatCopyingUnderstates) {
    // Lengths taken as exact: the figures of the note, 1.40 mph against 1.01.
    Json json = two_stretches;
    // Only the value is replaced, so the steps still refer to @d1 and @d2 and the chain keeps its
    // shape.
    json["measurements"]["d1"]["value"] = "60ft";
    json["measurements"]["d2"]["value"] = "40ft";
    // f2 has the same distribution as f but is another measurement, so it is drawn independently.
    // This is what happens when a result is copied by hand into a second calculation.
    if (!GetParam().shared) {
        json["measurements"]["f2"] = json["measurements"]["f"];
        json["steps"][1]["inputs"]["drag"] = "@f2";
    }
    const Figures impact = figures(analysed(json, trials), "impact", "speed");
    // The table holds two decimals, so the tolerances have to cover that rounding as well as the
    // scatter of 200000 trials.
    EXPECT_NEAR(impact.monte_carlo.sd, GetParam().sd, 0.01);
    EXPECT_NEAR(impact.monte_carlo.low.to_double(), GetParam().low, 0.03);
    EXPECT_NEAR(impact.monte_carlo.high.to_double(), GetParam().high, 0.03);
}

// The interval of the shared row follows from the uniform itself: its 2.5 % point is 0.65 +
// 0.025·0.15 = 0.65375, and 5.5·√65.375 ≈ 44.47; the 97.5 % point 0.79625 gives 49.08. The names
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Note, SharedDragFactor,
                         ::testing::Values(NoteFigures{"Shared", true, 1.40, 44.47, 49.08},
                                           NoteFigures{"OneEach", false, 1.01, 44.90, 48.69}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Case, CorrelatedStretchesAddTheirCovarianceTerm) {
    // Distances with sd 2 ft and r = 0.5: u² = c_f²u_f² + c_d²(u1² + u2² + 2 r u1 u2).
    Json correlated = two_stretches;
    correlated["measurements"]["d1"]["value"] = "normal(60ft,2ft)";
    correlated["measurements"]["d2"]["value"] = "normal(40ft,2ft)";
    correlated["correlations"] = Json::parse(R"json([{"between": ["d1", "d2"], "r": 0.5}])json");
    const Analysis analysis = analysed(correlated, trials);
    const Figures impact = figures(analysis, "impact", "speed");
    const double f = (0.725_r).to_double();
    const double root = std::sqrt(100 * f);
    // The speed depends on the sum of the distances, so one sensitivity serves for both d1 and d2:
    // here about 0.234 mph per foot. The one for the drag factor is about 32.3 mph per unit.
    const double c_d = 5.5 * f / (2 * root);
    const double c_f = 5.5 * 100 / (2 * root);
    // A uniform distribution has an sd of half its width over √3, here 0.075/1.732 ≈ 0.0433.
    const double u_f = ((0.80_r).to_double() - (0.65_r).to_double()) / 2 / std::sqrt(3.0);
    // The covariance term is 2·0.5·2·2 = 4, as large as each variance, so the distances contribute
    // 12·c_d² ≈ 0.658 and the drag factor about 1.956. Together they give u ≈ 1.617.
    const double u = std::sqrt(c_f * c_f * u_f * u_f + c_d * c_d * (4 + 4 + 2 * 0.5 * 2 * 2));
    EXPECT_NEAR(impact.u, u, 1e-6 * u);
    const auto& budget = *analysis.budgets[result_index(analysis, "impact", "speed")];
    // The share is optional and dereferenced on the next line, so the test has to stop here if it
    // is absent.
    ASSERT_TRUE(budget.correlation_share);
    // Only the covariance term counts as the share of the correlation: 4·c_d²/u², about 0.084 of
    // the variance.
    EXPECT_NEAR(*budget.correlation_share, c_d * c_d * 4 / (u * u), 1e-6);

    // Monte Carlo against draws made here: the second distance from the
    // first's normal and one of its own, r and √(1 − r²).
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform(0.65, 0.80);
    double sum = 0;
    double squares = 0;
    constexpr int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const double z1 = normal(random);
        // The weights 0.5 and √0.75 give z2 a variance of 0.25 + 0.75 = 1 and a correlation of 0.5
        // with z1.
        const double z2 = 0.5 * z1 + std::sqrt(0.75) * normal(random);
        // The uniform is drawn once per trial because both stretches use the same drag factor. 100
        // + 2·z1 + 2·z2 is the sum of the two distances.
        const double speed = 5.5 * std::sqrt((100 + 2 * z1 + 2 * z2) * uniform(random));
        sum += speed;
        squares += speed * speed;
    }
    const double mean = sum / draws;
    // The sample variance comes from the running sums, so the draws need not be kept: the sum of
    // squares less n·mean², over n − 1.
    const double sd = std::sqrt((squares - draws * mean * mean) / (draws - 1));
    // Both sides are simulations of 200000 trials, so these are the same five combined standard
    // errors as in expect_same_distribution.
    EXPECT_NEAR(impact.monte_carlo.sd, sd, 5 * sd / std::sqrt(double{draws}));
    EXPECT_NEAR(impact.monte_carlo.mean, mean, 5 * sd * std::sqrt(2.0 / draws));
    // The original case has distances with an sd of 0.5 ft and no correlation. The formula above
    // gives about 1.41 for it against 1.62 here, a gap far larger than the scatter.
    EXPECT_GT(impact.monte_carlo.sd, figures(analysed(two_stretches, trials), "impact", "speed").monte_carlo.sd);
}

// energy-speed with both weights from one scale.
Json weighed_case(double r) {
    // Only the two weights are uncertain; everything else is a plain number. The budget then has
    // w1 and w2 as its first two lines, which the test below relies on.
    Json json = Json::parse(R"json({
      "measurements": {"w1": {"value": "normal(3000lb,60lb)", "source": "one scale"},
                       "w2": {"value": "normal(2000lb,50lb)", "source": "one scale"}},
      "steps": [{"name": "energy", "calculation": "energy-speed",
                 "inputs": {"weight1": "@w1", "weight2": "@w2", "drag": ".7", "left-front": "50", "right-front": "50",
                            "right-rear": "40", "left-rear": "40", "sideways": "10", "incline": "0"}}]})json");
    json["correlations"] = {{{"between", {"w1", "w2"}}, {"r", r}}};
    return json;
}

// S = 5.5·√(ET/W1) of the case above, in double.
double energy_speed(double w1, double w2) {
    // This reduces to S = 5.5·√(32.2 + 7·w2/w1), so only the ratio of the weights matters: at 3000
    // and 2000 lb about 33.4. The fixed inputs of weighed_case are repeated here as numbers and
    // must be changed in both places.
    const double skids = (50 + 50) * 0.7 * 0.3 * w1 + (40 + 40) * 0.7 * 0.2 * w1;
    return 5.5 * std::sqrt((skids + 10 * w2 * 0.7) / w1);
}

// A heavier w1 lowers the speed and a heavier w2 raises it, so the sensitivities have opposite
// signs and a positive correlation narrows the result. Here u is about 0.032, where independent
// weights would give about 0.068. A lost covariance term or a wrong sign therefore shows clearly.
TEST(Case, CorrelatedWeightsOfOneScale) {
    const Analysis analysis = analysed(weighed_case(0.8), trials);
    const UncertaintyBudget& budget = *analysis.budgets.front();
    // The sensitivities by central differences of the formula in double.
    const double h1 = 1e-3;
    // The error of a central difference falls with the square of the step, while rounding grows as
    // the step shrinks. At 0.001 lb on weights of thousands both stay far below the relative 1e-6
    // allowed.
    const double c1 = (energy_speed(3000 + h1, 2000) - energy_speed(3000 - h1, 2000)) / (2 * h1);
    const double c2 = (energy_speed(3000, 2000 + h1) - energy_speed(3000, 2000 - h1)) / (2 * h1);
    EXPECT_NEAR(budget.lines[0].sensitivity, c1, 1e-6 * std::fabs(c1));
    EXPECT_NEAR(budget.lines[1].sensitivity, c2, 1e-6 * std::fabs(c2));
    // 3600 and 2500 are the variances 60² and 50². The last term is negative, because c1 and c2
    // differ in sign.
    const double u = std::sqrt(c1 * c1 * 3600 + c2 * c2 * 2500 + 2 * c1 * c2 * 0.8 * 60 * 50);
    EXPECT_NEAR(budget.u, u, 1e-6 * u);

    std::mt19937_64 random(5);
    std::normal_distribution<double> normal;
    double sum = 0;
    double squares = 0;
    constexpr int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const double z1 = normal(random);
        // 0.8² + 0.6² = 1, so z2 keeps unit variance while its correlation with z1 is 0.8.
        const double z2 = 0.8 * z1 + 0.6 * normal(random);
        const double speed = energy_speed(3000 + 60 * z1, 2000 + 50 * z2);
        sum += speed;
        squares += speed * speed;
    }
    const double mean = sum / draws;
    const double sd = std::sqrt((squares - draws * mean * mean) / (draws - 1));
    const auto& monte_carlo = *analysis.monte_carlo.front().statistics;
    EXPECT_NEAR(monte_carlo.sd, sd, 5 * sd / std::sqrt(double{draws}));
    EXPECT_NEAR(monte_carlo.mean, mean, 5 * sd * std::sqrt(2.0 / draws));
}

TEST(CorrelationFactor, MakesTheMatrixAgainAndTellsWhichGroupCannotBe) {
    // Two groups, {0, 2, 3} and {1, 4}: L Lᵀ is R, and nothing joins the groups.
    const std::vector<Correlation> given = {{0, 2, 0.5}, {2, 3, -0.3}, {0, 3, 0.2}, {4, 1, 0.9}};
    // std::get throws if the matrix was refused, so everything below may count on having the rows.
    const auto rows = std::get<std::vector<CorrelatedRow>>(correlated_rows(given));
    ASSERT_EQ(rows.size(), 5u);
    // Gives the entry L[j][k]. Rows hold only the terms they need, so an absent pair reads as
    // zero. The search goes by row.value and does not assume an order of the rows.
    const auto factor = [&](std::size_t j, std::size_t k) {
        for (const CorrelatedRow& row : rows)
            if (row.value == j)
                for (const auto& [value, l] : row.terms)
                    if (value == k) return l;
        return 0.0;
    };
    for (std::size_t a = 0; a < 5; ++a)
        for (std::size_t b = 0; b < 5; ++b) {
            double product = 0;
            for (std::size_t k = 0; k < 5; ++k) product += factor(a, k) * factor(b, k);
            // Checks all 25 entries, so coefficient must also answer 1 on the diagonal and 0 for a
            // pair that was not given, such as 0 and 1 in different groups. The tolerance leaves
            // room for only a few rounding errors.
            EXPECT_NEAR(product, coefficient(given, a, b), 1e-15) << a << ", " << b;
        }
    // Value 1 comes first in its group and needs just its own normal. Value 4 then takes 0.9 of
    // that one and √0.19 ≈ 0.436 of its own, even though the pair was given as {4, 1}.
    EXPECT_EQ(rows[1].terms.size(), 1u);
    EXPECT_EQ(rows[4].terms, (std::vector<std::pair<std::size_t, double>>{{1, 0.9}, {4, std::sqrt(1 - 0.81)}}));

    // The determinant is 1 + 2·0.5·0.5·(−0.5) − 3·0.25 = 0, the borderline case: a matrix that is
    // only semidefinite is refused too. The pair 5 and 6 is sound, so the answer must leave it
    // out.
    const auto singular = correlated_rows({{0, 1, 0.5}, {1, 2, 0.5}, {0, 2, -0.5}, {5, 6, 0.1}});
    ASSERT_TRUE(std::holds_alternative<NotPositiveDefinite>(singular));
    EXPECT_EQ(std::get<NotPositiveDefinite>(singular).values, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Case, OfATestSkidCarriesItsDragFactorIntoBothSpeeds) {
    const Json test_skid = Json::parse(R"json({
      "measurements": {"v": {"value": "normal(30mph,1mph)"}, "t": {"value": "40..44"}, "d": {"value": "normal(100,2)"}},
      "steps": [
        {"name": "test", "calculation": "drag-factor", "inputs": {"test-speed": "@v", "test-skid": "@t"}},
        {"name": "skid", "calculation": "skid-speed", "inputs": {"distance": "@d", "drag": "@test.drag"}},
        {"name": "yaw", "calculation": "yaw-speed", "inputs": {"radius": "300", "drag": "@test.drag"}}]})json");
    const Analysis chain = analysed(test_skid, trials);
    // skid-speed can also take the test skid in place of a drag factor and work that out itself.
    // The same three distributions then go through one calculation instead of two.
    const Analysis chained = analysed(
        one_step("skid-speed", {{"distance", "normal(100,2)"}, {"test-speed", "normal(30,1)"}, {"test-skid", "40..44"}}),
        trials);
    const Figures skid = figures(chain, "skid", "speed");
    const Figures alone = figures(chained, "only", "speed");
    // Equal, not merely near: a drag factor rounded for display on its way from one step to the
    // next would show up here.
    EXPECT_EQ(skid.point, alone.point);
    EXPECT_NEAR(skid.range_low, alone.range_low, 1e-6 * alone.range_low);
    EXPECT_NEAR(skid.range_high, alone.range_high, 1e-6 * alone.range_high);
    EXPECT_NEAR(skid.u, alone.u, 1e-6 * alone.u);
    expect_same_distribution(skid.monte_carlo, alone.monte_carlo, trials);

    // The yaw speed 3.87·√(R·f) with f = V²/(30·T): its point from the drag
    // factor's Real, its u by the chain rule.
    const Figures yaw = figures(chain, "yaw", "speed");
    const Real drag = figures(chain, "test", "drag").point;
    // The drag factor goes into the formula as the Real the first step produced, so the chain has
    // to hand over exactly that value.
    EXPECT_EQ(yaw.point, formulas::yaw_speed().work({300_r, drag})[formulas::yaw_speed().speed]);
    const double k = (3.87_r).to_double();
    const double v = 30;
    const double t = 42;
    const double f = v * v / (30 * t);
    // The first factor is dS/df = (k/2)·√(R/f), about 39.7; the second is df/dV = 2V/(30T), about
    // 0.0476. In the next line df/dT = −f/T takes its place.
    const double c_v = k * std::sqrt(300 / f) / 2 * (2 * v / (30 * t));
    const double c_t = k * std::sqrt(300 / f) / 2 * (-f / t);
    // A plain interval is taken as uniform: 40..44 has half-width 2 and so an sd of 2/√3 ≈ 1.155.
    // The speed's sd is 1, which is why c_v stands alone in the sum, and u comes to about 2.04.
    const double u_t = 2 / std::sqrt(3.0);
    EXPECT_NEAR(yaw.u, std::sqrt(c_v * c_v + c_t * c_t * u_t * u_t), 1e-6 * yaw.u);
    EXPECT_GT(yaw.monte_carlo.sd, 0);
    // The yaw speed depends on the test skid and its own radius, not on the skid's distance.
    const std::size_t yaw_result = result_index(chain, "yaw", "speed");
    // Values are numbered in the order given: v is 0, t is 1, d is 2, and the 300 written in the
    // yaw step is 3. The missing 2 shows that the skid's distance is not drawn into this link.
    EXPECT_EQ(chain.prepared.chain.links()[chain.prepared.chain.results()[yaw_result].link].values,
              (std::vector<std::size_t>{0, 1, 3}));
}

// Compares two routes to the same numbers: a plain calculation on one thread and a case of one
// step on seven. The inputs mix normals, an interval, a triangular, a uniform and plain numbers,
// so each kind must be numbered and drawn alike on both routes.
TEST(Case, OfOneStepIsTheCalculationToTheBit) {
    const Json inputs = {{"weight1", "normal(3000,50)"}, {"weight2", "normal(2000,50)"}, {"drag", ".65..0.8"},
                         {"left-front", "normal(50,1)"}, {"right-front", "50"},            {"right-rear", "normal(40,1)"},
                         {"left-rear", "40"},            {"sideways", "triangular(8,10,12)"}, {"incline", "uniform(0,6)"}};
    std::vector<std::pair<std::string, std::string>> given;
    // The pairs are taken from the same JSON in its own order, so both routes number their values
    // the same way.
    for (const auto& [name, value] : inputs.items()) given.emplace_back(name, value.get<std::string>());
    Request request = one_calculation("energy-speed", given);
    request.trials = 30001;
    Json expected = analysis_json(analysed(std::get<Case>(prepare(request))))["results"]["speed"];

    Json case_json_of_it = case_json(analysed(prepared(one_step("energy-speed", inputs), 30001), 7));
    Json found = case_json_of_it["steps"][0]["results"]["speed"];
    // Only the names differ: STEP.INPUT where the calculation names INPUT.
    for (const char* part : {"low_at", "high_at"}) {
        // A key cannot be renamed in place, so the object is built anew. "only.weight1" becomes
        // "weight1"; in a name without a dot, find gives npos, adding 1 wraps to 0 and the whole
        // name is kept.
        Json renamed = Json::object();
        for (auto& [name, value] : found["range"][part].items()) renamed[name.substr(name.find('.') + 1)] = value;
        found["range"][part] = renamed;
    }
    Json budget = Json::object();
    for (auto& [name, value] : found["gum"]["budget"].items()) budget[name.substr(name.find('.') + 1)] = value;
    found["gum"]["budget"] = budget;
    // Here the name is a value and not a key, so it is changed in place. It is copied into a
    // string first because the entry it came from is overwritten.
    for (auto& row : found["tornado"]) {
        const std::string name = row["input"];
        row["input"] = name.substr(name.find('.') + 1);
    }
    // Comparing the written text makes every digit count, and the order of the keys too.
    EXPECT_EQ(found.dump(), expected.dump());
}

// Two vehicles' energy speeds, every input measured: `count` of them
// combined, each with nine values of its own.
Json energy_speeds(int count) {
    // The inputs are written out in each step instead of shared as measurements, so every step
    // adds nine values of its own and the combined speed depends on 9·count of them.
    const Json inputs = {{"weight1", "normal(3000,50)"}, {"weight2", "normal(2000,50)"}, {"drag", ".65..0.8"},
                         {"left-front", "normal(50,1)"}, {"right-front", "normal(50,1)"}, {"right-rear", "normal(40,1)"},
                         {"left-rear", "normal(40,1)"}, {"sideways", "triangular(8,10,12)"}, {"incline", "uniform(0,6)"}};
    Json steps = Json::array();
    Json speeds = Json::object();
    // Counting starts at 1 because the inputs of combined-speed are named speed1, speed2 and so
    // on.
    for (int i = 1; i <= count; ++i) {
        steps.push_back({{"name", "e" + std::to_string(i)}, {"calculation", "energy-speed"}, {"inputs", inputs}});
        speeds["speed" + std::to_string(i)] = "@e" + std::to_string(i) + ".speed";
    }
    steps.push_back({{"name", "both"}, {"calculation", "combined-speed"}, {"inputs", speeds}});
    return {{"steps", steps}};
}

TEST(Case, SearchesABoxOfAsManySidesAsTheResultHasValues) {
    // Eighteen values: more than a single calculation's box holds.
    const Analysis analysis = analysed(energy_speeds(2), 20000);
    const Figures both = figures(analysis, "both", "speed");
    // The range looks for the worst combination of all eighteen values at once, while a random
    // draw hardly comes near that corner. The histogram must therefore lie within the range; a
    // search that missed a side could fall short of it.
    EXPECT_LE(both.range_low, both.monte_carlo.histogram.low.to_double());
    EXPECT_GE(both.range_high, both.monte_carlo.histogram.high.to_double());
    EXPECT_FALSE(analysis.ranges.back().partial);
    // Three energy speeds make 27 values against the limit of 24. Each of them alone depends on
    // nine and is accepted, so the refusal names steps[3], the step that combines them.
    const auto refused = checked(energy_speeds(3));
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(case_message(std::get<Refusal>(refused)),
              "steps[3]: its results depend on 27 values, more than the 24 that can be worked out together");
}

// The correlation brings the correlated draws into the comparison as well. 300001 trials do not
// divide evenly by seven, so the shares of the threads cannot all be equal. Both runs start from
// the same prepared case.
TEST(Case, GivesTheSameBitsOnOneThreadAndOnSeven) {
    Json correlated = two_stretches;
    correlated["correlations"] = Json::parse(R"json([{"between": ["d1", "d2"], "r": 0.5}])json");
    const Case ready = prepared(correlated, 300001);
    const std::string one = case_json(analysed(ready, 1)).dump();
    EXPECT_EQ(one, case_json(analysed(ready, 7)).dump());
}

TEST(Case, TellsOfAMeasurementNoStepUses) {
    Json unused = two_stretches;
    unused["measurements"]["spare"] = {{"value", "12"}};
    const Case ready = prepared(unused);
    // An unused measurement gives a warning, not a refusal, so the case is still prepared. The
    // size is asserted first because the next lines index the first warning.
    ASSERT_EQ(ready.warnings.size(), 1u);
    EXPECT_EQ(ready.values[ready.warnings[0].value].name, "spare");
    EXPECT_EQ(ready.warnings[0].text, "measurement 'spare' is used by no step");
}

TEST(Case, TakesEachMeasurementInItsOwnUnit) {
    // 18.3 m stays in metres, converted into the distance in feet; a result
    // in mph goes into an input in ft/s by 22/15.
    const Json json = Json::parse(R"json({
      "measurements": {"d": {"value": "normal(18.3m,0.1m)"}, "f": {"value": ".7"}},
      "steps": [{"name": "skid", "calculation": "skid-speed", "inputs": {"distance": "@d", "drag": "@f"}},
                {"name": "fps", "calculation": "fps-to-mph", "inputs": {"speed": "@skid.speed"}}]})json");
    const Analysis analysis = analysed(json, 1000);
    const Case& ready = analysis.prepared;
    // The value keeps the unit it was written in; the conversion belongs to the input it feeds. A
    // measurement without a unit has an empty one.
    EXPECT_EQ(ready.values[0].unit, "m");
    EXPECT_EQ(ready.values[1].unit, "");
    // 18.3 m is about 60.04 ft. The conversion is worked in double and then rounded to a Real,
    // because the comparison below is exact and another order of rounding could change the last
    // digit.
    const Real feet = *Real::rounded((18.3_r).to_double() * (10000.0 / 3048.0)).value();
    const Real speed = formulas::skid_speed().work({feet, 0.7_r})[formulas::skid_speed().speed];
    EXPECT_EQ(analysis.points[0][formulas::skid_speed().speed], speed);
    // 0.44704 m/s to the mph over 0.3048 m to the foot is 22/15, so about 35.66 mph becomes 52.30
    // ft/s. The first quantity of the second step is its input after conversion.
    const Real fps = *Real::rounded(speed.to_double() * (447040000.0 / 304800000.0)).value();
    EXPECT_EQ(analysis.points[1].values()[0], fps);
    // The sensitivity of the speed to the distance is per metre.
    const double per_foot = 5.5 * 0.7 / (2 * std::sqrt(feet.to_double() * 0.7));
    // A metre is about 3.28 ft, so the speed changes that much more per metre: about 0.974 against
    // 0.297 mph per foot.
    EXPECT_NEAR(analysis.budgets[0]->lines[0].sensitivity, per_foot / 0.3048, 1e-6 * per_foot / 0.3048);
    // The lowest speed is found 3 sd below the mean, 18.3 − 3·0.1 = 18.0, and that place is given
    // in metres, not in the feet the formula works with.
    EXPECT_NEAR(analysis.ranges[0].low->at[0].to_double(), 18.0, 1e-5);
}

// One row of the table of refusals: a change that spoils the valid case, and the whole message
// expected, place included.
struct Refused {
    const char* name;
    const char* patch;  // a JSON merge patch of the two stretches' case
    const char* message;
};

void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class Refusals : public ::testing::TestWithParam<Refused> {};

TEST_P(Refusals, NameTheirPlace) {
    Json json = two_stretches;
    // A merge patch joins objects key by key but replaces lists whole. A row that sets one
    // measurement therefore keeps the others, and a row that sets only correlations keeps the
    // three steps.
    json.merge_patch(Json::parse(GetParam().patch));
    const auto found = checked(json);
    ASSERT_TRUE(std::holds_alternative<Refusal>(found));
    EXPECT_EQ(case_message(std::get<Refusal>(found)), GetParam().message);
}

// A patch that sets a step replaces the whole list of steps.
#define STEPS(first, second) \
    "{\"steps\": [" first ", " second "]}"
// The argument must be a string literal, as the pieces are joined by the compiler. The commas of
// the JSON lie inside the quotes and so do not split the macro's arguments.
#define FIRST(inputs) "{\"name\": \"first\", \"calculation\": \"skid-speed\", \"inputs\": " inputs "}"

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        Refused{"UnknownCalculation", STEPS("{\"name\": \"first\", \"calculation\": \"skid\", \"inputs\": {}}", FIRST("{}")),
                "steps[0].calculation: unknown calculation 'skid' (korvanex calc --list names them)"},
        Refused{"UnknownInput", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\", \"colour\": \"red\"}"), FIRST("{}")),
                "steps[0].inputs.colour: unknown input 'colour' of skid-speed (its inputs: 'distance', 'drag', "
                "'test-speed' and 'test-skid')"},
        Refused{"MissingInput", STEPS(FIRST("{\"distance\": \"@d1\"}"), FIRST("{}")),
                "steps[0].inputs: missing input 'drag'"},
        Refused{"UnknownMeasurement", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@g\"}"), FIRST("{}")),
                "steps[0].inputs.drag: no measurement 'g'"},
        Refused{"AStepWithoutItsResult", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\"}"),
                                               "{\"name\": \"x\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@first\"}}"),
                "steps[1].inputs.speed: @first is a step: give one of its results, @first.RESULT"},
        Refused{"UnknownStep", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\"}"),
                                     "{\"name\": \"x\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@third.speed\"}}"),
                "steps[1].inputs.speed: no step 'third'"},
        Refused{"UnknownResult", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\"}"),
                                       "{\"name\": \"x\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@first.velocity\"}}"),
                "steps[1].inputs.speed: no result 'velocity' of 'first' (its results: 'speed')"},
        Refused{"ItsOwnResult", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\"}"),
                                      "{\"name\": \"x\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@x.speed\"}}"),
                "steps[1].inputs.speed: a step cannot take a result of its own"},
        Refused{"ALaterResult", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@x.drag\"}"),
                                      "{\"name\": \"x\", \"calculation\": \"drag-factor\", \"inputs\": {\"test-speed\": \"30\", \"test-skid\": \"40\"}}"),
                "steps[0].inputs.drag: 'x' (steps[1]) comes later: a step takes the results of earlier steps only"},
        Refused{"AStepNameTwice", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\"}"), FIRST("{\"distance\": \"@d2\", \"drag\": \"@f\"}")),
                "steps[1].name: the name 'first' is given twice"},
        Refused{"AStepNamedAsAMeasurement", STEPS("{\"name\": \"f\", \"calculation\": \"skid-speed\", \"inputs\": {}}", FIRST("{}")),
                "steps[0].name: 'f' names a measurement too"},
        Refused{"ABadName", "{\"measurements\": {\"2d\": {\"value\": \"1\"}}}",
                "measurements.'2d': a name is letters, digits, - and _, starting with a letter"},
        Refused{"AValueRefused", "{\"measurements\": {\"d1\": {\"value\": \"normal(60ft,0ft)\"}}}",
                "measurements.d1.value: SD must be greater than 0"},
        Refused{"AnOwnValueRefused", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \".8..0.65\"}"), FIRST("{}")),
                "steps[0].inputs.drag: LOW is greater than HIGH"},
        Refused{"AMeasurementWithoutItsAt", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"f\"}"), FIRST("{}")),
                "steps[0].inputs.drag: not a number (the measurement is @f)"},
        Refused{"ANumberForAValue", STEPS(FIRST("{\"distance\": 60, \"drag\": \"@f\"}"), FIRST("{}")),
                "steps[0].inputs.distance: must be a text: a value as on the command line (\"100\"), @MEASUREMENT or "
                "@STEP.RESULT"},
        Refused{"ASpeedIntoALength", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@f\"}"),
                                           "{\"name\": \"x\", \"calculation\": \"skid-speed\", \"inputs\": {\"distance\": \"@first.speed\", \"drag\": \"@f\"}}"),
                "steps[1].inputs.distance: @first.speed is a speed (mph), but 'distance' takes a length (ft)"},
        Refused{"AUnitOnADragFactor", "{\"measurements\": {\"f\": {\"value\": \"0.7m\"}}}",
                "steps[0].inputs.drag: @f is a length (m), but 'drag' takes a drag factor"},
        Refused{"AMeasurementOfTwoKinds", STEPS(FIRST("{\"distance\": \"@d1\", \"drag\": \"@d1\"}"), FIRST("{}")),
                "steps[0].inputs.drag: @d1 is a length (ft), but 'drag' takes a drag factor"},
        Refused{"AMeasurementWithoutAUnitOfTwoKinds",
                "{\"measurements\": {\"x\": {\"value\": \"50\"}}, \"steps\": [" FIRST("{\"distance\": \"@x\", \"drag\": \"@f\"}") ", "
                "{\"name\": \"s\", \"calculation\": \"mph-to-fps\", \"inputs\": {\"speed\": \"@x\"}}]}",
                "steps[1].inputs.speed: @x is a length (ft), but 'speed' takes a speed (mph) (a measurement without a unit "
                "is in the unit of the inputs it feeds)"},
        Refused{"ACorrelationOfAUniform", "{\"correlations\": [{\"between\": [\"d1\", \"f\"], \"r\": 0.5}]}",
                "correlations[0].between: 'f' is uniform: only normal measurements are correlated"},
        Refused{"ACorrelationWithItself", "{\"correlations\": [{\"between\": [\"d1\", \"d1\"], \"r\": 0.5}]}",
                "correlations[0].between: a measurement is not correlated with itself"},
        Refused{"ACorrelationOfNoMeasurement", "{\"correlations\": [{\"between\": [\"d1\", \"d3\"], \"r\": 0.5}]}",
                "correlations[0].between: no measurement 'd3'"},
        Refused{"ACoefficientOfOne", "{\"correlations\": [{\"between\": [\"d1\", \"d2\"], \"r\": 1}]}",
                "correlations[0].r: must lie between -1 and 1"},
        Refused{"ACoefficientBelowMinusOne", "{\"correlations\": [{\"between\": [\"d1\", \"d2\"], \"r\": -1.5}]}",
                "correlations[0].r: must lie between -1 and 1"},
        Refused{"APairTwice",
                "{\"correlations\": [{\"between\": [\"d1\", \"d2\"], \"r\": 0.5}, {\"between\": [\"d2\", \"d1\"], \"r\": 0.4}]}",
                "correlations[1]: the correlation of 'd2' and 'd1' is given twice"},
        Refused{"NotPositiveDefinite",
                "{\"measurements\": {\"d3\": {\"value\": \"normal(1,1)\"}, \"d4\": {\"value\": \"normal(1,1)\"}}, "
                "\"correlations\": [{\"between\": [\"d1\", \"d2\"], \"r\": 0.9}, {\"between\": [\"d2\", \"d3\"], \"r\": 0.9}, "
                "{\"between\": [\"d1\", \"d3\"], \"r\": -0.9}, {\"between\": [\"d4\", \"d1\"], \"r\": 0.1}]}",
                "correlations: the correlations of 'd1', 'd2', 'd3' and 'd4' cannot hold together: their matrix is not "
                "positive definite"},
        Refused{"AnUnknownKey", "{\"corelations\": []}",
                "corelations: not a key here (the keys: case, notes, measurements, correlations, steps, trials, digits, "
                "seed, coverage)"},
        Refused{"NoSteps", "{\"steps\": []}", "steps: a case needs at least one step"},
        Refused{"ACaseReferenceTurningTheText", "{\"case\": \"CR \\u202e2026/118\"}",
                "case: may not hold U+202E, a control, line-break or direction character"},
        Refused{"TooFewTrials", "{\"trials\": 0}", "trials: must be a whole number from 1 to 1000000000 or auto"},
        Refused{"ACoverageOfOne", "{\"coverage\": 1}", "coverage: must be a number between 0 and 1"},
        Refused{"AChoiceByReference",
                "{\"steps\": [{\"name\": \"d\", \"calculation\": \"damage-speed\", \"inputs\": {\"weight\": \"3000\", "
                "\"factor\": \"10\", \"rear-or-side\": \"@f\"}}]}",
                "steps[0].inputs.rear-or-side: yes or no"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef STEPS
#undef FIRST

TEST(Case, SaysWhichStepFailsAtTheNominalValues) {
    Json json = two_stretches;
    // The interval −5..5 is well formed, so prepare accepts it. Its nominal value is the midpoint
    // 0, by which the drag factor V²/(30·T) would divide.
    json["steps"][2] = Json::parse(R"json({"name": "test", "calculation": "drag-factor",
                                       "inputs": {"test-speed": "@first.speed", "test-skid": "-5..5"}})json");
    const Case ready = prepared(json);
    // The failure comes from working the chain out, not from reading the case, so it is a
    // StepFailure and no Refusal. Its message gives the step's index and name.
    const auto points = points_of(ready);
    ASSERT_TRUE(std::holds_alternative<StepFailure>(points));
    EXPECT_EQ(case_message(std::get<StepFailure>(points)), "steps[2] test: no result: 'test-skid' must not be zero");
}

}  // namespace
}  // namespace korvanex::uncertainty
