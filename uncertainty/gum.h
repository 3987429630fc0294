#pragma once
// First-order propagation of the standard uncertainties of the inputs to a
// result, as the Guide to the Expression of Uncertainty in Measurement
// does: each input's sensitivity coefficient ∂y/∂x at the nominal values
// (an exact derivative of the formulas, not a difference quotient), its
// share of the combined variance, the combined standard uncertainty u and
// the expanded uncertainty U = 2u.

#include <optional>
#include <vector>

#include "formulas/calculation.h"
#include "uncertainty/input_value.h"

namespace korvanex::uncertainty {

struct BudgetLine {
    double standard_uncertainty;  // of the input, in its unit
    double sensitivity;
    double share;  // of u², from 0 to 1 (0 for all when u is 0)
};

struct UncertaintyBudget {
    double u = 0;
    double expanded = 0;  // U, with the coverage factor 2
    std::vector<BudgetLine> lines;  // every input, in the calculation's order
};

inline constexpr double coverage_factor = 2;

// For each result of the calculation, in order; none where the calculation
// or a derivative fails at the nominal values.
std::vector<std::optional<UncertaintyBudget>> uncertainty_budgets(const formulas::Calculation& calculation,
                                                                  const std::vector<InputValue>& inputs);

}  // namespace korvanex::uncertainty
