/*
 * Draws conclusions from a finished Analysis by setting each result's GUM budget beside its Monte
 * Carlo statistics. One number, the result's place in the chain's list, indexes budgets,
 * statistics and adaptive outcomes alike. The analysis is only read, and a conclusion that cannot
 * be formed comes back as an empty optional.
 */
#include "uncertainty/reports/conclusion.h"

#include "console/joined.h"

namespace korvanex::uncertainty {

namespace {

// Points are kept by link and then by quantity, so the result's number is first turned into that
// pair.
Real point_of_result(const Analysis& analysis, std::size_t result) {
    const Chain::Result& of = analysis.prepared.chain.results()[result];
    return analysis.points[of.link][of.step->quantity];
}

// Null when Monte Carlo has no entry for the result, or an entry without statistics. The pointer
// leads into `analysis` and lasts no longer than it.
const MonteCarloResult::Statistics* statistics_of(const Analysis& analysis, std::size_t result) {
    if (result >= analysis.monte_carlo.size() || !analysis.monte_carlo[result].statistics) return nullptr;
    return &*analysis.monte_carlo[result].statistics;
}

}  // namespace

std::optional<Validation> validation_of(const Analysis& analysis, std::size_t result) {
    const auto* statistics = statistics_of(analysis, result);
    if (statistics == nullptr || result >= analysis.budgets.size() || !analysis.budgets[result]) return std::nullopt;
    const Case& prepared = analysis.prepared;
    return validation(point_of_result(analysis, result).to_double(), analysis.budgets[result]->u,
                      statistics->low.to_double(), statistics->high.to_double(), prepared.coverage, prepared.digits);
}

std::optional<Reported> reported_of(const Analysis& analysis, std::size_t result) {
    if (result >= analysis.monte_carlo.size()) return std::nullopt;
    const auto* statistics = statistics_of(analysis, result);
    const std::optional<UncertaintyBudget>& budget = analysis.budgets[result];
    std::optional<Interval> interval;
    if (statistics != nullptr) interval = Interval{statistics->low, statistics->high};
    const Real point = point_of_result(analysis, result);
    // The order matters: with a GUM u of 0 and a standard deviation of .4, this test fails and the
    // next states k times .4.
    if (budget && budget->u > 0) return Reported{stated_result(point, budget->expanded, interval), false};
    if (statistics != nullptr && statistics->sd > 0)
        return Reported{stated_result(point, coverage_factor * statistics->sd, interval), true};
    if (budget) return Reported{stated_result(point, 0, interval), false};
    return std::nullopt;
}

std::optional<std::string> stability_warning(const Analysis& analysis, bool named_with_steps) {
    if (!analysis.adaptive) return std::nullopt;
    const AdaptiveOutcome& outcome = *analysis.adaptive;
    std::string unstable;
    for (std::size_t r = 0; r < outcome.results.size(); ++r) {
        if (!outcome.results[r].delta || outcome.results[r].stable) continue;
        const Chain::Result& result = analysis.prepared.chain.results()[r];
        if (!unstable.empty()) unstable += ", ";
        if (named_with_steps) unstable.append(analysis.prepared.steps[result.link].name).append(".");
        unstable += result.step->name;
    }
    if (unstable.empty()) return std::nullopt;
    // Short of 10⁹ trials, the memory set the bound.
    const bool memory_bound = outcome.out_of_memory || outcome.trials + outcome.batch_trials <= most_trials;
    // With batches of 10000, a stop at 900000000 trials still had room for a batch below the
    // bound, so memory ended the run; a stop at the bound had none.
    return joined({"Monte Carlo did not become stable within ", std::to_string(outcome.trials), " trials",
                   memory_bound ? ", all that the memory holds" : "", " (", unstable, ")"});
}

}  // namespace korvanex::uncertainty
