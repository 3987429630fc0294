/*
 * Draws one result's Monte Carlo histogram as an SVG text, with lines for the point, the coverage
 * interval and the range's bounds where there are any. result_histogram_svg gathers the values
 * from an Analysis, and histogram_svg lays them out. One horizontal scale serves bars, ticks and
 * marks, so that they line up. Later elements are painted over earlier ones, so the bars come
 * first, then the axes, and the marks last.
 */
#include "uncertainty/reports/histogram_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>

#include "console/joined.h"
#include "numbers/display.h"
#include "uncertainty/reports/figure.h"

namespace korvanex::uncertainty {

namespace {

using namespace drawing;

constexpr double width = 640;
constexpr double height = 440;
constexpr double left = 80;
constexpr double right = 610;
// Leaves room for five rows of labels: the highest stands at 118 - 8 - 4 × 14 = 54, still below
// the title at 28.
constexpr double top = 118;
constexpr double bottom = 318;
constexpr double label_row = 14;

// The texts are views, so whatever owns a label must outlive the drawing of the marks.
struct Mark {
    std::string_view kind;  // its class, for whoever reads the figure back
    std::string_view dash;
    std::string_view label;
    Real value;
};

// Each label stands above the plot on a row of its own, at the top of its
// mark's line, reaching towards the middle of the plot: the marks nearest
// the middle on the lowest rows, so that no line crosses another mark's
// label.
void marks_svg(Picture& svg, std::span<Mark> marks, const Scale& x) {
    const double middle = (left + right) / 2;
    const auto from_middle = [&](const Mark& mark) { return std::abs(x.at(mark.value.to_double()) - middle); };
    // Five marks at most: an insertion, stable as the rows need.
    for (std::size_t i = 1; i < marks.size(); ++i)
        for (std::size_t j = i; j > 0 && from_middle(marks[j]) < from_middle(marks[j - 1]); --j)
            std::swap(marks[j], marks[j - 1]);
    for (std::size_t row = 0; row < marks.size(); ++row) {
        const Mark& mark = marks[row];
        // With the middle at 345, a mark at 200 has its label start at 204, and one at 500 has its
        // label end at 496. Each line begins beside its own label, so a mark nearer the middle
        // stops below the labels of those further out.
        const double at = x.at(mark.value.to_double());
        const double y = top - 8 - label_row * static_cast<double>(row);
        const bool rightwards = at < middle;
        svg.line(at, y - 4, at, bottom, 1.5, mark.dash, {"mark ", mark.kind});
        svg.text(rightwards ? at + 4 : at - 4, y, rightwards ? "start" : "end",
                 {mark.label, " ", shown_number(mark.value)}, {"mark-label ", mark.kind});
    }
}

void value_axis(Picture& svg, const Scale& x, double low, double high, std::string_view name) {
    svg.line(left, bottom, right, bottom, 1, solid, "value-axis");
    // The labels are given the step as well as the value, so that it settles their decimals.
    const Ticks ticks = round_ticks(low, high, 7);
    for (const double value : ticks.values) {
        const double at = x.at(value);
        svg.line(at, bottom, at, bottom + 5, 1, solid, "tick");
        svg.text(at, bottom + 18, "middle", tick_label(value, ticks.step), "tick-label");
    }
    svg.text((left + right) / 2, bottom + 36, "middle", name, "axis-name");
}

// The share of the trials in a bin, up to the tallest bin's.
void frequency_axis(Picture& svg, double tallest_share) {
    svg.line(left, top, left, bottom, 1, solid, "frequency-axis");
    // The bounds are given as bottom and top because SVG's y grows downwards: share 0 lies on the
    // value axis and the tallest bin's share at the top of the plot.
    const Scale y(0, tallest_share, bottom, top);
    // Ticks are chosen in percent, to be round as read, and divided by 100 again to be placed. A
    // tallest share of .123 gives ticks at 0, 5 and 10 %.
    const Ticks ticks = round_ticks(0, tallest_share * 100, 5);
    for (const double percent : ticks.values) {
        const double at = y.at(percent / 100);
        svg.line(left - 5, at, left, at, 1, solid, "frequency-tick");
        svg.text(left - 8, at + 4, "end", {tick_label(percent, ticks.step), " %"}, "frequency-label");
    }
    const double middle = (top + bottom) / 2;
    // Turned about its own anchor, so that the words stay centred on the axis and read upwards.
    // The text made by coordinate() lasts until the call ends, which is as long as its view is
    // needed.
    svg.text(22, middle, "middle", "share of the trials in a bin", "axis-name",
             {"transform=\"rotate(-90 22 ", coordinate(middle), ")\""});
}

// The legend's sample of a line, and its words.
void legend_entry(Picture& svg, double x, std::string_view dash, const Pieces& words) {
    constexpr double y = bottom + 62;
    svg.line(x, y - 4, x + 28, y - 4, 1.5, dash);
    svg.text(x + 34, y, "start", words);
}

void legend(Picture& svg, std::string_view coverage) {
    legend_entry(svg, left, solid, "point");
    legend_entry(svg, left + 90, dashed, {coverage, " interval (probabilistically symmetric)"});
    legend_entry(svg, left + 400, dotted, "range");
}

}  // namespace

// `statistics` and `range` must both be set, and the histogram must have at least one bin, as the
// tallest is looked up directly.
std::string histogram_svg(const HistogramMarks& marks) {
    const MonteCarloResult::Statistics& s = *marks.statistics;
    const Histogram& histogram = s.histogram;
    const std::string coverage = joined({plain_decimal(marks.coverage * 100, 7), " %"});
    const std::string interval = joined({coverage, " interval"});
    std::array<Mark, 5> all = {{{"point", solid, "point", marks.point},
                                {"interval-low", dashed, interval, s.low},
                                {"interval-high", dashed, interval, s.high}}};
    std::size_t count = 3;
    if (marks.range->low) all[count++] = {"range-low", dotted, "range", marks.range->low->value};
    if (marks.range->high) all[count++] = {"range-high", dotted, "range", marks.range->high->value};
    const std::span<Mark> shown(all.data(), count);
    double low = histogram.low.to_double();
    double high = histogram.high.to_double();
    // The axis is widened to take in marks outside the histogram: bins from 40 to 50 and a range
    // up to 53 give an axis from 40 to 53, with no bars beyond 50.
    for (const Mark& mark : shown) {
        low = std::min(low, mark.value.to_double());
        high = std::max(high, mark.value.to_double());
    }
    const Scale x(low, high, left, right);

    const std::string unit(marks.unit);
    const std::string quantity = unit.empty() ? std::string(marks.result) : joined({marks.result, " (", unit, ")"});
    const std::string title = joined({marks.calculation, ": ", quantity, ", Monte Carlo histogram"});
    Picture svg(width, height, title);
    svg.text(width / 2, 28, "middle", title, "title", "font-size=\"15\"");

    // Shares are taken of the trials counted in the bins, not of the number asked for, so that the
    // bars' shares add up to one.
    const std::uint64_t worked = std::accumulate(histogram.counts.begin(), histogram.counts.end(), std::uint64_t{0});
    const std::uint64_t tallest = *std::max_element(histogram.counts.begin(), histogram.counts.end());
    // With nothing counted, a share of 1 avoids 0 / 0 and still gives the frequency axis a span.
    const double tallest_share = worked == 0 ? 1 : static_cast<double>(tallest) / static_cast<double>(worked);
    // Worked out from the histogram's own bounds, not the widened axis, or the bars would be
    // stretched away from their values.
    const double bin_width = (histogram.high.to_double() - histogram.low.to_double()) /
                             static_cast<double>(histogram.counts.size());
    for (std::size_t bin = 0; bin < histogram.counts.size(); ++bin) {
        const double from = histogram.low.to_double() + bin_width * static_cast<double>(bin);
        // Heights are relative to the tallest bin, which fills the plot: 250 trials beside a
        // tallest of 1000 make a bar of 50 out of 200. This agrees with the frequency axis, whose
        // top is the same bin's share.
        const double bar = tallest == 0 ? 0
                                        : static_cast<double>(histogram.counts[bin]) / static_cast<double>(tallest) *
                                              (bottom - top);
        const double at = x.at(from);
        // At least 1 wide, so that bins still show when they are very narrow or the histogram's
        // bounds coincide.
        const double w = std::max(x.at(from + bin_width) - at, 1.0);
        svg.open("rect", "bin").coordinate("x", at).coordinate("y", bottom - bar).coordinate("width", w);
        svg.coordinate("height", bar).attribute("fill", light_grey).close();
    }
    frequency_axis(svg, tallest_share);
    value_axis(svg, x, low, high, quantity);
    // Sorts the marks in place, so their order in the array is no longer the one they were filled
    // in.
    marks_svg(svg, shown, x);
    legend(svg, coverage);
    svg.footer(width / 2, height - 12, marks.case_reference,
               {std::to_string(marks.trials), " trials, seed ", std::to_string(marks.seed)});
    return std::move(svg).finished();
}

std::string result_histogram_svg(const Analysis& analysis, std::size_t r, std::string_view name,
                                 std::string_view case_reference) {
    const Case& prepared = analysis.prepared;
    const Chain::Result& result = prepared.chain.results()[r];
    const auto& statistics = analysis.monte_carlo[r].statistics;
    // An empty text means there is no figure to draw. `r` must be a valid place in the results,
    // the Monte Carlo list and the ranges.
    if (!statistics) return {};
    // Statistics and range are passed as pointers into `analysis`, which has to stay unchanged
    // until the drawing returns; the finished text owns its characters.
    return histogram_svg({prepared.steps[result.link].command->name, name,
                          formulas::facts(result.step->formula->result().unit).symbol,
                          analysis.points[result.link][result.step->quantity], prepared.coverage, &*statistics,
                          &analysis.ranges[r], prepared.trials, prepared.seed, case_reference});
}

}  // namespace korvanex::uncertainty
