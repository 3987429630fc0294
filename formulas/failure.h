#pragma once
// Why a calculation's arithmetic fails, in words, for whoever reads more
// than the screens' report: the operation, what it was given, and for a
// square root what the inputs must be like.

#include <string>
#include <vector>

#include "formulas/calculation.h"

namespace korvanex::formulas {

// The failing operation at these inputs (in the order the calculation
// declares them), with its operand, as it follows the run-time error's
// report: "square root of G × D - V = -10 (a fall's vertical distance is
// negative, a climb positive)". Empty where the arithmetic does not fail.
std::string failure_reason(const Calculation& calculation, const std::vector<Real>& inputs);

}  // namespace korvanex::formulas
