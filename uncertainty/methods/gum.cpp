/*
 * Differentiates the chain for each result and combines the slopes with the inputs' uncertainties
 * into a budget. The values the result's link depends on are seeded as variables, that link is
 * evaluated with those it needs, and the slopes are read from the result's slot. A failed
 * evaluation, or a u that is not finite, leaves that result without a budget and the others
 * unaffected.
 */
#include "uncertainty/methods/gum.h"

#include <cmath>

#include "uncertainty/methods/arithmetics.h"

namespace korvanex::uncertainty {

namespace {

std::optional<UncertaintyBudget> budget_of(const Chain& chain, std::size_t result, const std::vector<InputValue>& values,
                                           const std::vector<Correlation>& correlations) {
    const std::size_t link = chain.results()[result].link;
    const std::vector<std::size_t>& depends_on = chain.links()[link].values;
    DerivativeArithmetic arithmetic(depends_on.size());
    std::vector<Derived> slots(chain.slot_count());
    // Slopes are numbered by position in depends_on, values and correlations by the chain's own
    // index: i and depends_on[i] must not be swapped.
    for (std::size_t i = 0; i < depends_on.size(); ++i)
        slots[chain.value_slot(depends_on[i])] = arithmetic.input(i, values[depends_on[i]].nominal.to_double());
    if (chain.evaluate(arithmetic, std::span<Derived>(slots), link) != formulas::Outcome::worked) return std::nullopt;
    const Derived& found = slots[chain.results()[result].slot];
    UncertaintyBudget budget;
    double variance = 0;
    for (std::size_t i = 0; i < depends_on.size(); ++i) {
        const double u = values[depends_on[i]].standard_uncertainty();
        budget.lines.push_back({u, found.slope[i], 0});
        // Skipping u = 0 keeps an infinite slope times zero from turning the sum into NaN.
        if (u != 0) variance += std::pow(found.slope[i] * u, 2);
    }
    double correlated = 0;
    bool any_pair = false;
    for (std::size_t a = 0; a < depends_on.size(); ++a)
        for (std::size_t b = a + 1; b < depends_on.size(); ++b) {
            const double r = coefficient(correlations, depends_on[a], depends_on[b]);
            if (r == 0) continue;
            any_pair = true;
            // Slopes 2 and 1 with uncertainties 0.3 and 0.8 give a variance of 0.36 + 0.64 = 1; r
            // = 0.5 adds 2 × 0.5 × 0.6 × 0.8 = 0.48.
            correlated += 2 * r * (found.slope[a] * budget.lines[a].standard_uncertainty) *
                          (found.slope[b] * budget.lines[b].standard_uncertainty);
        }
    // A positive definite matrix keeps the sum from below zero but for rounding.
    const double total = std::max(variance + correlated, 0.0);
    budget.u = std::sqrt(total);
    budget.expanded = coverage_factor * budget.u;
    for (BudgetLine& line : budget.lines)
        if (total > 0 && line.standard_uncertainty != 0)
            line.share = std::pow(line.sensitivity * line.standard_uncertainty, 2) / total;
    if (any_pair) budget.correlation_share = total > 0 ? correlated / total : 0;
    // A NaN total passes through std::max, being its first argument, and is caught here along with
    // infinity.
    if (!std::isfinite(budget.u)) return std::nullopt;
    return budget;
}

}  // namespace

std::vector<std::optional<UncertaintyBudget>> uncertainty_budgets(const Chain& chain, const std::vector<InputValue>& values,
                                                                  const std::vector<Correlation>& correlations) {
    std::vector<std::optional<UncertaintyBudget>> budgets;
    for (std::size_t r = 0; r < chain.results().size(); ++r) budgets.push_back(budget_of(chain, r, values, correlations));
    return budgets;
}

std::vector<std::optional<UncertaintyBudget>> uncertainty_budgets(const formulas::Calculation& calculation,
                                                                  const std::vector<InputValue>& inputs) {
    return uncertainty_budgets(Chain::of(calculation), inputs);
}

}  // namespace korvanex::uncertainty
