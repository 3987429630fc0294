#pragma once
// What a result's methods conclude, once Monte Carlo has run: whether the
// GUM's figures hold (validated by Monte Carlo), and the result as a report
// states it, for the JSON and the worksheet alike.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "uncertainty/methods/significant.h"
#include "uncertainty/methods/validation.h"
#include "uncertainty/request/analysis.h"

namespace korvanex::uncertainty {

// None without a GUM budget or Monte Carlo statistics to compare.
std::optional<Validation> validation_of(const Analysis& analysis, std::size_t result);

struct Reported {
    StatedResult stated;
    // U is the GUM's, k·u; where the GUM's u is 0 or missing, k times
    // Monte Carlo's standard deviation instead, so that no U of 0 is stated
    // for a result that spreads.
    bool from_monte_carlo;
};
// None where neither method has a spread to state.
std::optional<Reported> reported_of(const Analysis& analysis, std::size_t result);

// Where an adaptive run ended short of stable figures, the words of its
// warning, naming the results that were not, each as STEP.RESULT in a case
// and by its own name alone for a calculation: "Monte Carlo did not become
// stable within 1000000000 trials (first.speed)".
std::optional<std::string> stability_warning(const Analysis& analysis, bool named_with_steps);

}  // namespace korvanex::uncertainty
