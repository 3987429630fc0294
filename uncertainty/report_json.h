#pragma once
// The JSON that `korvanex calc --json` prints and the worksheet carries:
// one object per calculation, the same for the same inputs, seed and
// trials in every edition. The README describes every field.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "uncertainty/analysis.h"

namespace korvanex::uncertainty {

using Json = nlohmann::ordered_json;

// Monte Carlo's part is left out while `analysis.monte_carlo` is empty.
Json analysis_json(const Analysis& analysis);

// [{"input": "drag", "text": "..."}], in the order of the inputs.
Json warnings_json(const std::vector<Warning>& warnings);

// Every calculation, its inputs with their units, and its results.
Json calculations_json();

// A batch line that could not be worked out: {"line": N, "error": "..."}.
Json line_error_json(std::size_t line, std::string_view error);

}  // namespace korvanex::uncertainty
