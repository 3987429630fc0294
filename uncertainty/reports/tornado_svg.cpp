#include "uncertainty/reports/tornado_svg.h"

#include <algorithm>
#include <cmath>

#include "console/joined.h"
#include "numbers/display.h"
#include "uncertainty/reports/figure.h"

namespace korvanex::uncertainty {

namespace {

using namespace drawing;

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

std::string rect(double x1, double x2, double y, std::string_view fill, std::string_view kind) {
    const double from = std::min(x1, x2);
    return joined({"<rect class=\"", kind, "\" x=\"", coordinate(from), "\" y=\"", coordinate(y), "\" width=\"",
                   coordinate(std::max(std::abs(x2 - x1), 1.0)), "\" height=\"", coordinate(bar_height), "\" fill=\"",
                   fill, "\" stroke=\"", black, "\"/>\n"});
}

// One end of a bar and its label, outside the bar; where the result has
// none there, the words say so beside the point.
std::string bar_end(const Scale& x, Real point, const std::optional<Real>& at, Real input_end, std::string_view end,
                    double y, std::string_view fill, std::string_view unit) {
    const double from = x.at(point.to_double());
    if (!at) {
        return text(from + 6, y + bar_height - 4, "start",
                    joined({"no result at the ", end, " end (", shown_number(input_end), ")"}), joined({"end-label ", end}));
    }
    const double to = x.at(at->to_double());
    const bool leftwards = to < from;
    return joined({rect(from, to, y, fill, joined({end, "-bar"})),
                   text(leftwards ? to - 4 : to + 4, y + bar_height - 4, leftwards ? "end" : "start",
                        with_symbol(shown_number(*at), unit), joined({"end-label ", end}))});
}

std::string value_axis(const Scale& x, double low, double high, double y, std::string_view name) {
    std::string svg = line(left, y, right, y, 1, solid, "value-axis");
    const Ticks ticks = round_ticks(low, high, 6);
    for (const double value : ticks.values) {
        const double at = x.at(value);
        svg += line(at, y, at, y + 5, 1, solid, "tick");
        svg += text(at, y + 18, "middle", tick_label(value, ticks.step), "tick-label");
    }
    svg += text((left + right) / 2, y + 36, "middle", name, "axis-name");
    return svg;
}

}  // namespace

std::string tornado_svg(const TornadoChart& chart) {
    const std::vector<Swing>& swings = *chart.swings;
    double low = chart.point.to_double();
    double high = low;
    for (const Swing& swing : swings)
        for (const auto& end : {swing.at_low, swing.at_high})
            if (end) {
                low = std::min(low, end->to_double());
                high = std::max(high, end->to_double());
            }
    const Scale x(low, high, left, right);
    const double bottom = top + row_height * static_cast<double>(swings.size());
    const double height = bottom + 110;

    const std::string unit(chart.unit);
    const std::string quantity = unit.empty() ? std::string(chart.result) : joined({chart.result, " (", unit, ")"});
    const std::string title = joined({chart.calculation, ": ", quantity, ", one input at a time"});
    std::string svg = start(width, height, title);
    svg += text(width / 2, 24, "middle", title, "title", "font-size=\"15\"");
    for (std::size_t i = 0; i < swings.size(); ++i) {
        const Swing& swing = swings[i];
        const double y = top + row_height * static_cast<double>(i) + (row_height - bar_height) / 2;
        const std::string_view input_unit = chart.input_units[i];
        svg += text(12, y + 7, "start", chart.names[i], "input-label", "font-weight=\"bold\"");
        svg += text(12, y + 20, "start",
                    joined({"from ", shown_number(swing.low), " to ", with_symbol(shown_number(swing.high), input_unit)}),
                    "input-range", "font-size=\"11\"");
        svg += bar_end(x, chart.point, swing.at_low, swing.low, "low", y, light_grey, chart.unit);
        svg += bar_end(x, chart.point, swing.at_high, swing.high, "high", y, white, chart.unit);
    }
    const double at_point = x.at(chart.point.to_double());
    svg += line(at_point, top - 6, at_point, bottom, 1.5, solid, "mark point");
    svg += text(at_point, top - 12, "middle", joined({"point ", shown_number(chart.point)}), "mark-label point");
    svg += value_axis(x, low, high, bottom, quantity);
    const double legend = bottom + 62;
    svg += joined({"<rect x=\"", coordinate(left - 130), "\" y=\"", coordinate(legend - 10),
                   "\" width=\"20\" height=\"10\" fill=\"", light_grey, "\" stroke=\"", black, "\"/>\n",
                   text(left - 104, legend, "start", "the input at the low end of its range")});
    svg += joined({"<rect x=\"", coordinate(left + 140), "\" y=\"", coordinate(legend - 10),
                   "\" width=\"20\" height=\"10\" fill=\"", white, "\" stroke=\"", black, "\"/>\n",
                   text(left + 166, legend, "start", "at the high end")});
    svg += footer(width / 2, height - 12, chart.case_reference, "each input at the ends of its range, the others nominal");
    svg += "</svg>\n";
    return svg;
}

std::string result_tornado_svg(const Analysis& analysis, std::size_t r, std::string_view name, ValueNames naming,
                               std::string_view case_reference) {
    const Case& prepared = analysis.prepared;
    if (!prepared.uncertain()) return {};
    const auto swings = one_at_a_time(prepared);
    const Chain::Result& result = prepared.chain.results()[r];
    TornadoChart chart{prepared.steps[result.link].command->name,
                       name,
                       formulas::facts(result.step->formula->result().unit).symbol,
                       analysis.points[result.link][result.step->quantity],
                       &swings[r],
                       {},
                       {},
                       case_reference};
    for (const Swing& swing : swings[r]) {
        const CaseValue& value = prepared.values[swing.input];
        chart.names.push_back(naming == ValueNames::calculation && !value.measurement ? std::string(value.input) : value.name);
        chart.input_units.emplace_back(prepared.values[swing.input].unit);
    }
    return tornado_svg(chart);
}

std::string tornado_path(std::string_view histogram_path) {
    const std::string path(histogram_path);
    if (path.ends_with(".svg")) return path.substr(0, path.size() - 4) + ".tornado.svg";
    return path + ".tornado.svg";
}

}  // namespace korvanex::uncertainty
