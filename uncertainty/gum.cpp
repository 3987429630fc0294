/*
 * Runs the calculation once at the nominal values on numbers that carry their slopes by input,
 * then combines each named step's slopes with the inputs' standard uncertainties into a budget. An
 * input keeps one index throughout: in the inputs, the slopes and the budget's lines. Unnamed
 * steps are worked but give no entry.
 */
#include "uncertainty/gum.h"

#include <cmath>

#include "uncertainty/arithmetics.h"

namespace korvanex::uncertainty {

std::vector<std::optional<UncertaintyBudget>> uncertainty_budgets(const formulas::Calculation& calculation,
                                                                  const std::vector<InputValue>& inputs) {
    DerivativeArithmetic arithmetic(inputs.size());
    std::vector<Derived> values(calculation.quantity_count());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        values[calculation.inputs()[i].quantity.index()] = arithmetic.input(i, inputs[i].nominal.to_double());
    const bool worked = calculation.evaluate(arithmetic, std::span<Derived>(values)) == formulas::Outcome::worked;
    std::vector<std::optional<UncertaintyBudget>> budgets;
    for (const formulas::StepFacts& step : calculation.steps()) {
        if (step.name.empty()) continue;
        if (!worked) {
            // An empty entry keeps the budgets in step with the named results.
            budgets.emplace_back();
            continue;
        }
        const Derived& result = values[step.quantity.index()];
        UncertaintyBudget budget;
        double variance = 0;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const double u = inputs[i].standard_uncertainty();
            budget.lines.push_back({u, result.slope[i], 0});
            // Skipping a zero u matters: an infinite slope times 0 would turn the whole sum into
            // not-a-number.
            if (u != 0) variance += std::pow(result.slope[i] * u, 2);
        }
        budget.u = std::sqrt(variance);
        budget.expanded = coverage_factor * budget.u;
        // Shares need the finished variance, hence a second pass: contributions 3 and 4 give
        // variance 25, u 5 and shares 0.36 and 0.64.
        for (BudgetLine& line : budget.lines)
            if (variance > 0 && line.standard_uncertainty != 0)
                line.share = std::pow(line.sensitivity * line.standard_uncertainty, 2) / variance;
        if (!std::isfinite(budget.u)) {
            budgets.emplace_back();
            continue;
        }
        budgets.push_back(std::move(budget));
    }
    return budgets;
}

}  // namespace korvanex::uncertainty
