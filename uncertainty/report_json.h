#pragma once
// The JSON that `korvanex calc --json` prints and the worksheet carries:
// one object per calculation, the same for the same inputs, seed and
// trials in every edition. The README describes every field.

#include <cstddef>
#include <string_view>

#include "uncertainty/analysis.h"

// The page's module carries a JSON of its own that reads and writes the same
// texts as the library, in a fraction of the library's code.
#ifdef __EMSCRIPTEN__
#include "uncertainty/light_json.h"
#else
#include <nlohmann/json.hpp>
#endif

namespace korvanex::uncertainty {

#ifdef __EMSCRIPTEN__
using Json = LightJson;
#else
using Json = nlohmann::ordered_json;
#endif

// Monte Carlo's part is left out while `analysis.monte_carlo` is empty.
Json analysis_json(const Analysis& analysis);

// [{"input": "drag", "text": "..."}], in the order of the inputs.
Json warnings_json(const std::vector<Warning>& warnings);

// Every calculation, its inputs with their units, and its results.
Json calculations_json();

// A batch line that could not be worked out: {"line": N, "error": "..."}.
Json line_error_json(std::size_t line, std::string_view error);

}  // namespace korvanex::uncertainty
