// Monte Carlo that checks itself: an adaptive run against a fixed run of
// the trials it used, its stopping rule against the batch statistics worked
// out directly, a linear model against its closed form; the GUM validated
// against Monte Carlo, and refused where its u is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "uncertainty/methods/adaptive.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/parallel.h"
#include "uncertainty/methods/stopping_rule.h"
#include "uncertainty/methods/validation.h"
#include "uncertainty/reports/conclusion.h"
#include "uncertainty/request/analysis.h"

namespace korvanex::uncertainty {
namespace {

using namespace literals;
using Inputs = std::vector<std::pair<std::string, std::string>>;

Case prepared(const std::string& calculation, const Inputs& inputs) {
    auto checked = prepare(one_calculation(calculation, inputs));
    if (auto* refusal = std::get_if<Refusal>(&checked)) ADD_FAILURE() << calc_message(*refusal);
    return std::get<Case>(std::move(checked));
}

AdaptiveRun adaptive(Case ready, int digits, unsigned threads, std::uint64_t most = most_trials) {
    ready.adaptive = true;
    Workers workers(threads);
    MonteCarlo monte_carlo = monte_carlo_of(ready);
    return run_adaptive_monte_carlo(monte_carlo, ready.coverage, digits, most, workers.parallel_for(), [](std::uint64_t) {});
}

std::vector<MonteCarloResult> fixed(Case ready, std::uint64_t trials, unsigned threads) {
    ready.adaptive = false;
    ready.trials = trials;
    MonteCarlo monte_carlo = monte_carlo_of(ready);
    Workers workers(threads);
    run_monte_carlo(monte_carlo, workers, [](double) {});
    return monte_carlo.results(ready.coverage, workers.parallel_for());
}

void expect_same_bits(const MonteCarloResult& a, const MonteCarloResult& b) {
    EXPECT_EQ(a.failed, b.failed);
    ASSERT_EQ(a.statistics.has_value(), b.statistics.has_value());
    if (!a.statistics) return;
    const auto& x = *a.statistics;
    const auto& y = *b.statistics;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x.mean), std::bit_cast<std::uint64_t>(y.mean));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x.sd), std::bit_cast<std::uint64_t>(y.sd));
    EXPECT_EQ(x.low, y.low);
    EXPECT_EQ(x.high, y.high);
    EXPECT_EQ(x.shortest_low, y.shortest_low);
    EXPECT_EQ(x.shortest_high, y.shortest_high);
    EXPECT_EQ(x.histogram.low, y.histogram.low);
    EXPECT_EQ(x.histogram.high, y.histogram.high);
    EXPECT_EQ(x.histogram.counts, y.histogram.counts);
}

struct AdaptiveCase {
    const char* name;
    const char* calculation;
    Inputs inputs;
};

void PrintTo(const AdaptiveCase& c, std::ostream* out) { *out << c.name; }

class AdaptiveRuns : public ::testing::TestWithParam<AdaptiveCase> {};

// The trials a stride runs past the settling batch are dropped, and the
// last chunk is cut short inside a batch: neither may show in the bits.
TEST_P(AdaptiveRuns, EqualAFixedRunOfTheTrialsTheyUsed) {
    const Case ready = prepared(GetParam().calculation, GetParam().inputs);
    for (const int digits : {1, 2}) {
        const AdaptiveRun run = adaptive(ready, digits, 3);
        SCOPED_TRACE("digits " + std::to_string(digits) + ", " + std::to_string(run.outcome.trials) + " trials");
        EXPECT_TRUE(run.outcome.stable());
        EXPECT_EQ(run.outcome.trials, run.outcome.batches * run.outcome.batch_trials);
        EXPECT_EQ(run.outcome.batch_trials, 10'000u);
        EXPECT_GE(run.outcome.batches, 2u);
        const std::vector<MonteCarloResult> alone = fixed(ready, run.outcome.trials, 1);
        ASSERT_EQ(alone.size(), run.results.size());
        for (std::size_t r = 0; r < alone.size(); ++r) expect_same_bits(run.results[r], alone[r]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdaptiveRuns,
    ::testing::Values(AdaptiveCase{"SkidSpeed", "skid-speed", {{"distance", "normal(112,2)"}, {"drag", "uniform(0.65,0.8)"}}},
                      // Two results, one of them worked out from the other.
                      AdaptiveCase{"YawSpeedFromAChord",
                                   "yaw-speed",
                                   {{"chord", "normal(100,1)"}, {"ordinate", "normal(8,0.2)"}, {"drag", "0.7..0.8"}}},
                      // About a third of the trials fail.
                      AdaptiveCase{"FlipVaultWithFailures", "flip-vault-speed", {{"distance", "50"}, {"height", "0..75"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the room for every trial cannot be had at once, it grows with the
// run, the keys moving: the trials run before are kept to the bit.
TEST(AdaptiveRun, KeepsItsTrialsWhereTheirRoomGrows) {
    Case ready = prepared("skid-speed", {{"distance", "normal(112,2)"}, {"drag", "uniform(0.65,0.8)"}});
    ready.adaptive = true;
    MonteCarlo monte_carlo = monte_carlo_of(ready);
    for (const std::uint64_t trials : {4096u, 12288u, 40960u}) {
        const std::size_t first = monte_carlo.chunk_count();
        monte_carlo.grow(trials, 1'000'000);
        monte_carlo.run_chunks(first, monte_carlo.chunk_count());
    }
    monte_carlo.keep_first(30'000);
    expect_same_bits(monte_carlo.results(ready.coverage).front(), fixed(ready, 30'000, 1).front());
}

TEST(AdaptiveRun, OfALinearModelStabilisesWithinDeltaOfTheClosedForm) {
    // V = 1.47 S, S normal(60, 2): u(V) = 1.47 × 2.
    const Case ready = prepared("mph-to-fps", {{"speed", "normal(60,2)"}});
    const AdaptiveRun run = adaptive(ready, 2, 4);
    ASSERT_TRUE(run.outcome.stable());
    const double delta = *run.outcome.results.front().delta;
    EXPECT_EQ(delta, 0.05);
    EXPECT_NEAR(run.results.front().statistics->sd, (1.47_r).to_double() * 2, delta);
}

TEST(AdaptiveRun, StopsAtTheLastWholeBatchOfTheMostTrials) {
    // u = 1.47 × 6.7 = 9.849: two digits hold it to δ = .05, half a
    // percent, which takes far more batches.
    const Case ready = prepared("mph-to-fps", {{"speed", "normal(60,6.7)"}});
    const AdaptiveRun run = adaptive(ready, 2, 2, 35'000);
    EXPECT_FALSE(run.outcome.stable());
    EXPECT_FALSE(run.outcome.results.front().stable);
    EXPECT_EQ(run.outcome.batches, 3u);
    EXPECT_EQ(run.outcome.trials, 30'000u);
    expect_same_bits(run.results.front(), fixed(ready, 30'000, 1).front());
}

TEST(AdaptiveRun, NeedsTwoBatchesWithinTheMostTrials) {
    EXPECT_EQ(adaptive_problem(0.95, most_trials), std::nullopt);
    EXPECT_NE(adaptive_problem(0.95, 19'999), std::nullopt);
    // J = 100/(1 − p) = 10⁹ trials a batch.
    EXPECT_NE(adaptive_problem(0.9999999, most_trials), std::nullopt);
}

TEST(BatchTrials, AreTheLeastWholeNumberOfHundredOverOneLessPAtLeastTenThousand) {
    EXPECT_EQ(batch_trials(0.95), 10'000u);
    EXPECT_EQ(batch_trials(0.99), 10'000u);
    // 1 − 0.999 is a little over a thousandth in binary.
    EXPECT_EQ(batch_trials(0.999), 100'000u);
    EXPECT_EQ(batch_trials(0.9995), 200'000u);
    EXPECT_EQ(batch_trials(0.9997), 333'334u);
}

// Three batches of mph-to-fps, their figures by sorting each batch's values
// and the spreads by the formula, against the rule's.
TEST(StoppingRule, HasTheSpreadsOfTheBatchStatisticsWorkedOutDirectly) {
    const Case ready = prepared("mph-to-fps", {{"speed", "triangular(40,60,65)"}});
    constexpr std::uint64_t batch = 10'000;
    constexpr std::size_t batches = 3;
    const formulas::Calculation& calculation = *ready.steps.front().calculation;
    const std::vector<InputValue> inputs = ready.input_values();
    MonteCarlo monte_carlo(calculation, inputs, batch * batches, ready.seed);
    monte_carlo.run_chunks(0, monte_carlo.chunk_count());
    const RandomStream stream(ready.seed);
    std::vector<std::array<double, 4>> direct;
    StoppingRule rule(1, 2);
    for (std::size_t h = 0; h < batches; ++h) {
        std::vector<double> values;
        for (std::uint64_t t = h * batch; t < (h + 1) * batch; ++t) {
            const Real speed = *Real::rounded(drawn(inputs[0], stream, first_draw(t, 1, 0))).value();
            values.push_back(calculation.work({speed})[calculation.steps().back().quantity].to_double());
        }
        std::sort(values.begin(), values.end());
        double sum = 0;
        for (const double v : values) sum += v;
        const double mean = sum / batch;
        double squares = 0;
        for (const double v : values) squares += (v - mean) * (v - mean);
        // q = 0.95 × 10000 = 9500, r = 250: y(250) and y(9750), from 1.
        direct.push_back({mean, std::sqrt(squares / (batch - 1)), values[249], values[9749]});
        const auto figures = monte_carlo.batch_figures(0, h * batch, (h + 1) * batch, 0.95);
        ASSERT_TRUE(figures);
        EXPECT_EQ(figures->low, direct.back()[2]);
        EXPECT_EQ(figures->high, direct.back()[3]);
        EXPECT_NEAR(figures->mean, mean, 1e-12 * mean);
        EXPECT_NEAR(figures->sd, direct.back()[1], 1e-9 * direct.back()[1]);
        rule.add_batch(std::vector<std::optional<BatchFigures>>{figures});
        if (h == 0) {
            EXPECT_EQ(rule.spreads(0), std::nullopt);
        }
    }
    const auto spreads = rule.spreads(0);
    ASSERT_TRUE(spreads);
    for (std::size_t i = 0; i < 4; ++i) {
        double average = 0;
        for (const auto& figures : direct) average += figures[i] / batches;
        double squares = 0;
        for (const auto& figures : direct) squares += (figures[i] - average) * (figures[i] - average);
        const double s = std::sqrt(squares / (batches * (batches - 1)));
        EXPECT_NEAR((*spreads)[i], s, 1e-9 * s) << "statistic " << i;
    }
    // Stable exactly where twice the largest spread is within δ.
    for (const double u : {0.3, 3.0, 30.0}) {
        const StoppingRule::Verdict verdict = rule.verdict(0, u);
        EXPECT_EQ(verdict.stable, 2 * *std::max_element(spreads->begin(), spreads->end()) <= verdict.delta) << u;
    }
}

TEST(StoppingRule, IsNotStableWhileABatchHadNoResultAndIgnoresAResultThatNeverHadOne) {
    StoppingRule rule(2, 2);
    const BatchFigures same{10, 1, 8, 12};
    rule.add_batch(std::vector<std::optional<BatchFigures>>{same, std::nullopt});
    rule.add_batch(std::vector<std::optional<BatchFigures>>{same, std::nullopt});
    EXPECT_TRUE(rule.stable(std::vector<std::optional<double>>{1.0, std::nullopt}));
    rule.add_batch(std::vector<std::optional<BatchFigures>>{std::nullopt, same});
    EXPECT_FALSE(rule.verdict(0, 1.0).stable);
    EXPECT_FALSE(rule.stable(std::vector<std::optional<double>>{1.0, 1.0}));
}

TEST(NormalCoverageFactor, IsTheNormalQuantileOfHalfOnePlusP) {
    struct Case {
        double coverage;
        double k;
    };
    for (const Case& c : {Case{0.95, 1.9599639845400536}, Case{0.99, 2.5758293035489}, Case{0.5, 0.6744897501960817},
                          Case{0.6826894921370859, 1}, Case{0.01, 0.012533469508069278},
                          Case{0.9999999, 5.326723886480145}})
        EXPECT_NEAR(normal_coverage_factor(c.coverage), c.k, 1e-13 * c.k) << c.coverage;
}

TEST(Validation, NeedsBothEndsWithinDelta) {
    // u = 1.5: δ = .05; U_p = 1.959963984540054 × 1.5 = 2.939945976810081.
    struct Case {
        double low;
        double high;
        bool validated;
    };
    for (const Case& c : {Case{97.011, 102.95, true},  // d_low .049054, d_high .010054
                          Case{97.01, 102.95, false},  // d_low .050054: just over
                          Case{97.06, 102.99, false},  // d_high .050054
                          Case{97.06, 102.9894, true}}) {
        const Validation found = validation(100, 1.5, c.low, c.high, 0.95, 2);
        EXPECT_EQ(found.delta, 0.05);
        EXPECT_NEAR(found.d_low, std::fabs(100 - 2.939945976810081 - c.low), 1e-12);
        EXPECT_NEAR(found.d_high, std::fabs(100 + 2.939945976810081 - c.high), 1e-12);
        EXPECT_EQ(found.validated, c.validated) << c.low << " to " << c.high;
    }
    // With one digit, δ = .5.
    EXPECT_TRUE(validation(100, 1.5, 97.01, 102.95, 0.95, 1).validated);
    // A u of 0 is never validated, even against an interval of no width.
    EXPECT_FALSE(validation(50, 0, 50, 50, 0.95, 2).validated);
}

// The whole analysis, as the reports conclude it: the GUM's u against
// Monte Carlo's interval.
Validation validated_by_monte_carlo(const std::string& calculation, const Inputs& inputs) {
    const Ready ready = std::get<Ready>(ready_for_methods(one_calculation(calculation, inputs), std::nullopt));
    Analysis analysis = analysis_before_monte_carlo(ready);
    analysis.monte_carlo = fixed(ready.prepared, ready.prepared.trials, 4);
    return *validation_of(analysis, 0);
}

TEST(Validation, OfALinearModelHolds) {
    const Validation found = validated_by_monte_carlo("mph-to-fps", {{"speed", "normal(60,2)"}});
    EXPECT_TRUE(found.validated) << found.d_low << " " << found.d_high << " " << found.delta;
}

TEST(Validation, AtAnInteriorMinimumFails) {
    // The radius is least at the ordinate's nominal 50: the GUM's u is 0.
    const Validation found = validated_by_monte_carlo("curve-radius", {{"chord", "100"}, {"ordinate", "40..60"}});
    EXPECT_FALSE(found.validated);
    EXPECT_EQ(found.delta, 0);
}

}  // namespace
}  // namespace korvanex::uncertainty
