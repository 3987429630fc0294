#pragma once
// First-order propagation of the standard uncertainties of the inputs to a
// result, as the Guide to the Expression of Uncertainty in Measurement
// does: each input's sensitivity coefficient ∂y/∂x at the nominal values
// (an exact derivative of the formulas through every calculation of a
// chain, not a difference quotient), its share of the combined variance,
// the combined standard uncertainty u with the terms of correlated pairs
// (JCGM 100, 5.2.2: u² = Σ cᵢ²uᵢ² + 2 Σ cᵢcⱼ rᵢⱼ uᵢuⱼ), and the expanded
// uncertainty U = 2u.

#include <optional>
#include <vector>

#include "formulas/calculation.h"
#include "uncertainty/methods/chain.h"
#include "uncertainty/methods/correlation.h"
#include "uncertainty/methods/distribution.h"

namespace korvanex::uncertainty {

struct BudgetLine {
    double standard_uncertainty;  // of the input, in its unit
    double sensitivity;
    double share;  // of u², from 0 to 1 (0 for all when u is 0)
};

struct UncertaintyBudget {
    double u = 0;
    double expanded = 0;  // U, with the coverage factor 2
    std::vector<BudgetLine> lines;  // each value the result depends on, in order
    // The share of u² that the correlated pairs add (or take away), where the
    // result depends on both values of a pair.
    std::optional<double> correlation_share;
};

inline constexpr double coverage_factor = 2;

// For each result of the chain, in order; none where its calculations or a
// derivative fail at the nominal values.
std::vector<std::optional<UncertaintyBudget>> uncertainty_budgets(const Chain& chain, const std::vector<InputValue>& values,
                                                                  const std::vector<Correlation>& correlations = {});
// A calculation alone, its inputs in its order.
std::vector<std::optional<UncertaintyBudget>> uncertainty_budgets(const formulas::Calculation& calculation,
                                                                  const std::vector<InputValue>& inputs);

}  // namespace korvanex::uncertainty
