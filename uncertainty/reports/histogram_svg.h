#pragma once
// The Monte Carlo histogram of a result as an SVG picture, with the point
// value, the coverage interval and the range marked: for `--svg FILE` and
// the worksheet page alike.

#include <string>
#include <string_view>

#include "uncertainty/request/analysis.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/range.h"

namespace korvanex::uncertainty {

struct HistogramMarks {
    std::string_view result;  // "speed"
    std::string_view unit;    // "mph"
    Real point;
    double coverage;
    const MonteCarloResult::Statistics* statistics;
    const ResultRange* range;
    std::uint64_t trials;
};

std::string histogram_svg(const HistogramMarks& marks);

// Result r's histogram, once Monte Carlo has run; empty where every trial
// failed.
// Result r of the case's chain, titled `name` ("speed", "first.speed").
std::string result_histogram_svg(const Analysis& analysis, std::size_t r, std::string_view name);

}  // namespace korvanex::uncertainty
