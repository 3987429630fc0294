#pragma once
// The Monte Carlo histogram of a result as a figure for a report, for
// `--svg FILE` and the worksheet page alike: a value axis with ticks at
// round values, a frequency axis, the point, the probabilistically
// symmetric coverage interval's and the range's ends marked and labelled
// with their values, a title and a footer (see figure.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "uncertainty/request/analysis.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/range.h"

namespace korvanex::uncertainty {

struct HistogramMarks {
    std::string_view calculation;  // "skid-speed"
    std::string_view result;       // "speed"
    std::string_view unit;         // "mph"
    Real point;
    double coverage;
    const MonteCarloResult::Statistics* statistics;
    const ResultRange* range;
    std::uint64_t trials;
    std::uint64_t seed;
    std::string_view case_reference;  // empty: none given
};

std::string histogram_svg(const HistogramMarks& marks);

// The histogram of result r of the case's chain, once Monte Carlo has run,
// titled with its step's calculation and `name` ("speed", "first.speed"),
// its footer naming `case_reference`; empty where every trial failed.
std::string result_histogram_svg(const Analysis& analysis, std::size_t r, std::string_view name,
                                 std::string_view case_reference);

}  // namespace korvanex::uncertainty
