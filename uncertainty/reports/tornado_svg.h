#pragma once
// The one-at-a-time chart of a result as a figure for a report, for
// `--svg FILE` (beside the histogram, FILE.tornado.svg) and the worksheet
// page alike: a bar for each uncertain input from the result at the low end
// of its box to the result at its high end, through the point, widest on
// top; each end labelled with its value, on a value axis with ticks at
// round values, with a title and a footer (see figure.h).

#include <string>
#include <string_view>
#include <vector>

#include "uncertainty/reports/report_text.h"
#include "uncertainty/request/analysis.h"

namespace korvanex::uncertainty {

struct TornadoChart {
    std::string_view calculation;  // "skid-speed"
    std::string_view result;       // "speed"
    std::string_view unit;         // "mph"
    Real point;
    const std::vector<Swing>* swings;
    std::vector<std::string> names;       // of each swing's input, in the swings' order
    std::vector<std::string> input_units;  // their symbols, "" for none
    std::string_view case_reference;      // empty: none given
};

std::string tornado_svg(const TornadoChart& chart);

// Result r of the case's chain, titled as its histogram is; empty where no
// value is uncertain. The values are named as `naming` says.
std::string result_tornado_svg(const Analysis& analysis, std::size_t r, std::string_view name, ValueNames naming,
                               std::string_view case_reference);

// FILE with ".tornado" before its ".svg", or after it where it has none.
std::string tornado_path(std::string_view histogram_path);

}  // namespace korvanex::uncertainty
