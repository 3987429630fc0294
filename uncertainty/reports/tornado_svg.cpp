/*
 * Draws the one-at-a-time swings of a result as an SVG picture. result_tornado_svg gathers a
 * TornadoChart from an Analysis and hands it to tornado_svg, which first finds the span of all
 * results, builds one horizontal scale from it, and then places the rows, the point's line, the
 * axis, the legend and the footer down the page. Every bar starts at the point, so a row's two
 * ends share that edge. The chart only borrows its swings and most of its words, so their owners
 * must outlive the drawing.
 */
#include "uncertainty/reports/tornado_svg.h"

#include <algorithm>
#include <cmath>

#include "console/joined.h"
#include "numbers/display.h"
#include "uncertainty/reports/figure.h"

namespace korvanex::uncertainty {

namespace {

using namespace drawing;

// The drawing's fixed layout. Input labels stand left of 250, the scale runs from 250 to 530, and
// the 110 units right of it leave room for labels outside the bars. Row i has its bar at 80 + 36
// i: the top, the row's offset and half of the 20 units a bar leaves free.
constexpr double width = 640;
constexpr double left = 250;
constexpr double right = 530;
constexpr double top = 70;
constexpr double row_height = 36;
constexpr double bar_height = 16;

std::string with_symbol(std::string number, std::string_view unit) {
    if (!unit.empty()) number.append(" ").append(unit);
    return number;
}

// The ends may come in either order, since a result can fall as its input rises. An SVG rectangle
// takes no negative width, so the smaller x is the corner. The width is at least 1, so that an
// input without effect still leaves a visible mark.
void bar(Picture& svg, double x1, double x2, double y, std::string_view fill, std::string_view end) {
    svg.open("rect", {end, "-bar"}).coordinate("x", std::min(x1, x2)).coordinate("y", y);
    svg.coordinate("width", std::max(std::abs(x2 - x1), 1.0)).coordinate("height", bar_height);
    svg.attribute("fill", fill).attribute("stroke", black).close();
}

// One end of a bar and its label, outside the bar; where the result has
// none there, the words say so beside the point.
void bar_end(Picture& svg, const Scale& x, Real point, const std::optional<Real>& at, Real input_end,
             std::string_view end, double y, std::string_view fill, std::string_view unit) {
    // Where the bar starts: the point's place on the axis, the same for both ends of every row.
    const double from = x.at(point.to_double());
    if (!at) {
        // The words give the input's value at that end, because there is no result to print. No
        // bar is drawn.
        svg.text(from + 6, y + bar_height - 4, "start",
                 {"no result at the ", end, " end (", shown_number(input_end), ")"}, {"end-label ", end});
        return;
    }
    const double to = x.at(at->to_double());
    // The side is decided by where the result lies, not by which end of the input it is. The label
    // is anchored so that its text runs away from the bar. A result equal to the point counts as
    // rightwards.
    const bool leftwards = to < from;
    bar(svg, from, to, y, fill, end);
    svg.text(leftwards ? to - 4 : to + 4, y + bar_height - 4, leftwards ? "end" : "start",
             with_symbol(shown_number(*at), unit), {"end-label ", end});
}

void value_axis(Picture& svg, const Scale& x, double low, double high, double y, std::string_view name) {
    // Ticks, their labels and the axis name stack downwards at 5, 18 and 36 below the line, which
    // leaves the legend, 62 below it, clear of them.
    svg.line(left, y, right, y, 1, solid, "value-axis");
    const Ticks ticks = round_ticks(low, high, 6);
    for (const double value : ticks.values) {
        const double at = x.at(value);
        svg.line(at, y, at, y + 5, 1, solid, "tick");
        svg.text(at, y + 18, "middle", tick_label(value, ticks.step), "tick-label");
    }
    svg.text((left + right) / 2, y + 36, "middle", name, "axis-name");
}

// The legend's sample of a bar, and its words.
void legend_entry(Picture& svg, double x, double y, std::string_view fill, std::string_view words) {
    // The sample is lifted by its own height so that it stands on the baseline of the words, which
    // begin 6 units after its right edge.
    svg.open("rect").coordinate("x", x).coordinate("y", y - 10).attribute("width", "20").attribute("height", "10");
    svg.attribute("fill", fill).attribute("stroke", black).close();
    svg.text(x + 26, y, "start", words);
}

}  // namespace

std::string tornado_svg(const TornadoChart& chart) {
    const std::vector<Swing>& swings = *chart.swings;
    // The span starts from the point and not from the first swing, so the point is always on the
    // axis, and ends without a result can be skipped. If no end has one, low and high both stay at
    // the point.
    double low = chart.point.to_double();
    double high = low;
    for (const Swing& swing : swings)
        for (const auto& end : {swing.at_low, swing.at_high})
            if (end) {
                low = std::min(low, end->to_double());
                high = std::max(high, end->to_double());
            }
    const Scale x(low, high, left, right);
    // The picture grows with the rows: three swings give a bottom of 70 + 3 × 36 = 178 and a
    // height of 288, with the legend at 240 and the footer at 276.
    const double bottom = top + row_height * static_cast<double>(swings.size());
    const double height = bottom + 110;

    const std::string unit(chart.unit);
    const std::string quantity = unit.empty() ? std::string(chart.result) : joined({chart.result, " (", unit, ")"});
    const std::string title = joined({chart.calculation, ": ", quantity, ", one input at a time"});
    Picture svg(width, height, title);
    svg.text(width / 2, 24, "middle", title, "title", "font-size=\"15\"");
    // Row i uses swings[i], names[i] and input_units[i] together, so whoever fills a TornadoChart
    // must keep the three lists equally long and in the same order.
    for (std::size_t i = 0; i < swings.size(); ++i) {
        const Swing& swing = swings[i];
        const double y = top + row_height * static_cast<double>(i) + (row_height - bar_height) / 2;
        const std::string_view input_unit = chart.input_units[i];
        svg.text(12, y + 7, "start", chart.names[i], "input-label", "font-weight=\"bold\"");
        svg.text(12, y + 20, "start",
                 {"from ", shown_number(swing.low), " to ", with_symbol(shown_number(swing.high), input_unit)},
                 "input-range", "font-size=\"11\"");
        bar_end(svg, x, chart.point, swing.at_low, swing.low, "low", y, light_grey, chart.unit);
        bar_end(svg, x, chart.point, swing.at_high, swing.high, "high", y, white, chart.unit);
    }
    // The point's line comes after the bars because SVG paints later elements over earlier ones,
    // and it has to stay visible across the edge the bars share.
    const double at_point = x.at(chart.point.to_double());
    svg.line(at_point, top - 6, at_point, bottom, 1.5, solid, "mark point");
    svg.text(at_point, top - 12, "middle", {"point ", shown_number(chart.point)}, "mark-label point");
    value_axis(svg, x, low, high, bottom, quantity);
    const double legend = bottom + 62;
    legend_entry(svg, left - 130, legend, light_grey, "the input at the low end of its range");
    legend_entry(svg, left + 140, legend, white, "at the high end");
    svg.footer(width / 2, height - 12, chart.case_reference, "each input at the ends of its range, the others nominal");
    // finished is called on the moved picture, so nothing can be added to svg after this.
    return std::move(svg).finished();
}

std::string result_tornado_svg(const Analysis& analysis, std::size_t r, std::string_view name, ValueNames naming,
                               std::string_view case_reference) {
    const Case& prepared = analysis.prepared;
    // An empty string stands for "no chart", so a caller should test for it before writing a file.
    if (!prepared.uncertain()) return {};
    // This local owns the swings that the chart points to, so it has to live until tornado_svg
    // returns.
    const auto swings = one_at_a_time(prepared);
    const Chain::Result& result = prepared.chain.results()[r];
    // The fields are filled by position, so a change to their order in TornadoChart must be
    // repeated here. The two empty lists are the names and units added below.
    TornadoChart chart{prepared.steps[result.link].command->name,
                       name,
                       formulas::facts(result.step->formula->result().unit).symbol,
                       analysis.points[result.link][result.step->quantity],
                       &swings[r],
                       {},
                       {},
                       case_reference};
    // Follows the swings' own order, which tornado_svg relies on. swing.input picks the value out
    // of the whole case.
    for (const Swing& swing : swings[r]) {
        const CaseValue& value = prepared.values[swing.input];
        chart.names.push_back(naming == ValueNames::calculation && !value.measurement ? std::string(value.input) : value.name);
        chart.input_units.emplace_back(prepared.values[swing.input].unit);
    }
    return tornado_svg(chart);
}

std::string tornado_path(std::string_view histogram_path) {
    const std::string path(histogram_path);
    // "speed.svg" gives "speed.tornado.svg", and so does plain "speed". The test is
    // case-sensitive, so "speed.SVG" gives "speed.SVG.tornado.svg". The outcome is always longer
    // than the name given, so the chart never lands on the histogram's own file.
    if (path.ends_with(".svg")) return path.substr(0, path.size() - 4) + ".tornado.svg";
    return path + ".tornado.svg";
}

}  // namespace korvanex::uncertainty
