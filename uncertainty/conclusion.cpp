/*
 * Draws on the finished analysis of one result to compare the GUM's uncertainty with Monte Carlo's
 * interval, and to choose which of the two the stated result takes its uncertainty from. Both
 * functions give none until Monte Carlo has run.
 */
#include "uncertainty/conclusion.h"

namespace korvanex::uncertainty {

namespace {

Real point_of_result(const Analysis& analysis, std::size_t result) {
    return analysis.point[analysis.prepared.results()[result]->quantity];
}

// The pointer leads into `analysis`, so it holds only while that lives and its `monte_carlo` is
// unchanged.
const MonteCarloResult::Statistics* statistics_of(const Analysis& analysis, std::size_t result) {
    if (result >= analysis.monte_carlo.size() || !analysis.monte_carlo[result].statistics) return nullptr;
    return &*analysis.monte_carlo[result].statistics;
}

}  // namespace

std::optional<Validation> validation_of(const Analysis& analysis, std::size_t result) {
    const auto* statistics = statistics_of(analysis, result);
    if (statistics == nullptr || result >= analysis.budgets.size() || !analysis.budgets[result]) return std::nullopt;
    const Prepared& prepared = analysis.prepared;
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
    // The budget comes first unless its u is 0, as for x² at a nominal 0, where the slope 2·0
    // hides a spread the trials still show: an sd of 0.3 then gives 2·0.3 = 0.6.
    if (budget && budget->u > 0) return Reported{stated_result(point, budget->expanded, interval), false};
    if (statistics != nullptr && statistics->sd > 0)
        return Reported{stated_result(point, coverage_factor * statistics->sd, interval), true};
    if (budget) return Reported{stated_result(point, 0, interval), false};
    return std::nullopt;
}

}  // namespace korvanex::uncertainty
