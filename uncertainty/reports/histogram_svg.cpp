#include "uncertainty/reports/histogram_svg.h"

#include <algorithm>

#include "numbers/display.h"

namespace korvanex::uncertainty {

namespace {

constexpr double width = 640;
constexpr double height = 300;
constexpr double left = 20;
constexpr double right = 620;
constexpr double top = 40;
constexpr double bottom = 240;

std::string number(double value) { return fixed_decimal(value, 2); }

// Text for people: < > & as entities.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

class Scale {
public:
    Scale(double low, double high) : low_(low), span_(high > low ? high - low : 1) {}
    double x(double value) const { return left + (value - low_) / span_ * (right - left); }

private:
    double low_;
    double span_;
};

std::string marker_line(double x, std::string_view colour, std::string_view dash) {
    std::string text = "<line x1=\"" + number(x) + "\" y1=\"" + number(top - 10) + "\" x2=\"" + number(x) +
                       "\" y2=\"" + number(bottom) + "\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\"";
    if (!dash.empty()) text += " stroke-dasharray=\"" + std::string(dash) + "\"";
    return text + "/>\n";
}

std::string text_at(double x, double y, std::string_view anchor, std::string_view text) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + std::string(anchor) + "\">" +
           escaped(text) + "</text>\n";
}

}  // namespace

std::string histogram_svg(const HistogramMarks& marks) {
    const MonteCarloResult::Statistics& s = *marks.statistics;
    double low = std::min(s.histogram.low.to_double(), marks.point.to_double());
    double high = std::max(s.histogram.high.to_double(), marks.point.to_double());
    if (marks.range->low) low = std::min(low, marks.range->low->value.to_double());
    if (marks.range->high) high = std::max(high, marks.range->high->value.to_double());
    const Scale scale(low, high);
    const std::uint64_t tallest = *std::max_element(s.histogram.counts.begin(), s.histogram.counts.end());
    const double bin_width = (s.histogram.high.to_double() - s.histogram.low.to_double()) /
                             static_cast<double>(s.histogram.counts.size());
    const std::string unit = std::string(marks.unit);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + number(width) + " " +
                      number(height) + "\" role=\"img\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<title>" + escaped(std::string(marks.result) + " (" + unit + "): " + std::to_string(marks.trials) +
                               " Monte Carlo trials") +
           "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<rect x=\"" + number(scale.x(s.low.to_double())) + "\" y=\"" + number(top) + "\" width=\"" +
           number(scale.x(s.high.to_double()) - scale.x(s.low.to_double())) + "\" height=\"" + number(bottom - top) +
           "\" fill=\"#d7e8f7\"/>\n";
    for (std::size_t bin = 0; bin < s.histogram.counts.size(); ++bin) {
        const double from = s.histogram.low.to_double() + bin_width * static_cast<double>(bin);
        const double bar = tallest == 0 ? 0
                                        : static_cast<double>(s.histogram.counts[bin]) / static_cast<double>(tallest) *
                                              (bottom - top);
        const double x = scale.x(from);
        const double w = std::max(scale.x(from + bin_width) - x, 1.0);
        svg += "<rect x=\"" + number(x) + "\" y=\"" + number(bottom - bar) + "\" width=\"" + number(w) +
               "\" height=\"" + number(bar) + "\" fill=\"#1f4e79\"/>\n";
    }
    svg += "<line x1=\"" + number(left) + "\" y1=\"" + number(bottom) + "\" x2=\"" + number(right) + "\" y2=\"" +
           number(bottom) + "\" stroke=\"#000000\"/>\n";
    svg += marker_line(scale.x(marks.point.to_double()), "#b00000", "");
    if (marks.range->low) svg += marker_line(scale.x(marks.range->low->value.to_double()), "#000000", "6 4");
    if (marks.range->high) svg += marker_line(scale.x(marks.range->high->value.to_double()), "#000000", "6 4");
    svg += text_at(left, bottom + 20, "start", shown_number(Real::rounded(low).value().value_or(Real())) + " " + unit);
    svg += text_at(right, bottom + 20, "end", shown_number(Real::rounded(high).value().value_or(Real())) + " " + unit);
    svg += text_at(scale.x(marks.point.to_double()), top - 16, "middle", "point " + shown_number(marks.point));
    svg += text_at(width / 2, bottom + 44, "middle",
                 "shaded: " + plain_decimal(marks.coverage * 100, 7) + " % coverage interval " +
                     shown_number(s.low) + " to " + shown_number(s.high) + "; dashed: the range");
    return svg + "</svg>\n";
}

std::string result_histogram_svg(const Analysis& analysis, std::size_t r, std::string_view name) {
    const Chain::Result& result = analysis.prepared.chain.results()[r];
    const auto& statistics = analysis.monte_carlo[r].statistics;
    if (!statistics) return {};
    return histogram_svg({name, formulas::facts(result.step->formula->result().unit).symbol,
                          analysis.points[result.link][result.step->quantity], analysis.prepared.coverage, &*statistics,
                          &analysis.ranges[r], analysis.prepared.trials});
}

}  // namespace korvanex::uncertainty
