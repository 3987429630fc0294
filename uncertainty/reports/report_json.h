#pragma once
// The JSON that `korvanex calc --json` prints and the worksheet carries:
// one object per calculation, the same for the same inputs, seed and
// trials in every edition. The README describes every field.

#include <cstddef>
#include <string_view>

#include "uncertainty/request/analysis.h"
#include "uncertainty/request/json_text.h"

namespace korvanex::uncertainty {

// The object of a single calculation: a case of one step whose values are
// all its own. Monte Carlo's part is left out while `analysis.monte_carlo`
// is empty.
Json analysis_json(const Analysis& analysis);

// The object `korvanex case --json` prints: the case's reference, notes and
// settings, its measurements with their sources and the steps that use
// them, its correlations and warnings, and each step with its inputs and
// its results as `calculation_json` gives them, keyed by measurement (and a
// step's own value as STEP.INPUT).
Json case_json(const Analysis& analysis);

// The warnings of a single calculation: [{"input": "drag", "text": "..."}].
Json calculation_warnings_json(const Case& prepared);

// Every calculation, its inputs with their units, and its results.
Json calculations_json();

// A batch line that could not be worked out: {"line": N, "error": "..."}.
Json line_error_json(std::size_t line, std::string_view error);

}  // namespace korvanex::uncertainty
