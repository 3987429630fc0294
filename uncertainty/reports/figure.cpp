#include "uncertainty/reports/figure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/joined.h"
#include "interfaces/program.h"
#include "numbers/display.h"

namespace korvanex::uncertainty::drawing {

namespace {

// The power of ten at or below x > 0, and ten to a power, step by step: the
// page's module then needs no logarithm, and a power of ten is the decimal
// itself (1E-3 is 1/1000).
int decade_of(double x) {
    int power = 0;
    for (; x >= 10; x /= 10) ++power;
    for (; x < 1; x *= 10) --power;
    return power;
}

double ten_to(int power) {
    double tens = 1;
    for (int i = 0; i < (power < 0 ? -power : power); ++i) tens *= 10;
    return power < 0 ? 1 / tens : tens;
}

}  // namespace

Scale::Scale(double low, double high, double from, double to)
    : low_(low), span_(high > low ? high - low : 1), from_(from), to_(to) {}

Ticks round_ticks(double low, double high, int most) {
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {{low}, 1};
    const double rough = (high - low) / std::max(most - 1, 1);
    const int power = decade_of(rough);
    // A step of `multiple` times ten to `power`, the power kept apart so that
    // a tick below 1 is a whole number divided by a power of ten, the decimal
    // itself: -3/10, not -3 × 0.1.
    const auto times_power = [power](double whole) {
        return power >= 0 ? whole * ten_to(power) : whole / ten_to(-power);
    };
    double multiple = 1;
    for (const double candidate : {1.0, 2.0, 5.0, 10.0}) {
        multiple = candidate;
        if ((high - low) / times_power(multiple) <= most - 1 + 1e-9) break;
    }
    Ticks ticks;
    ticks.step = times_power(multiple);
    const auto first = static_cast<long long>(std::ceil(low / ticks.step - 1e-9));
    const auto last = static_cast<long long>(std::floor(high / ticks.step + 1e-9));
    for (long long k = first; k <= last; ++k) {
        const double value = times_power(static_cast<double>(k) * multiple);
        if (value >= low && value <= high) ticks.values.push_back(value);
    }
    return ticks;
}

std::string tick_label(double value, double step) {
    const int step_power = decade_of(step * (1 + 1e-9));
    // Very small or very large values with an exponent, as a Real shows
    // them: "5.5E-15", not sixteen decimals.
    if (value != 0 && (step_power < -4 || std::abs(value) >= 1e7)) {
        const int value_power = decade_of(std::abs(value) * (1 + 1e-9));
        const int exponent = std::abs(value_power);
        std::string label = fixed_decimal(value / ten_to(value_power), std::max(0, value_power - step_power));
        label.append(value_power < 0 ? "E-" : "E+").append(exponent < 10 ? "0" : "").append(plain_decimal(exponent, 3));
        return label;
    }
    std::string label = fixed_decimal(value == 0 ? 0.0 : value, std::max(0, -step_power));
    // Written as the program writes numbers: "47", ".5", "-.5", "0".
    if (label.find('.') != std::string::npos) {
        label.erase(label.find_last_not_of('0') + 1);
        if (label.ends_with('.')) label.pop_back();
    }
    if (label.starts_with("0.")) label.erase(0, 1);
    if (label.starts_with("-0.")) label.erase(1, 1);
    if (label.empty() || label == "-" || label == "-0") return std::string(1, '0');
    return label;
}

std::string coordinate(double value) { return fixed_decimal(value, 2); }

std::string escaped(std::string_view words) {
    std::string out;
    for (const char c : words) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string line(double x1, double y1, double x2, double y2, double width, std::string_view dash,
                 std::string_view kind) {
    std::string svg = "<line";
    if (!kind.empty()) svg.append(" class=\"").append(kind).append("\"");
    svg += joined({" x1=\"", coordinate(x1), "\" y1=\"", coordinate(y1), "\" x2=\"", coordinate(x2), "\" y2=\"",
                   coordinate(y2), "\" stroke=\"", black, "\" stroke-width=\"", coordinate(width), "\""});
    if (!dash.empty()) svg.append(" stroke-dasharray=\"").append(dash).append("\"");
    svg += "/>\n";
    return svg;
}

std::string text(double x, double y, std::string_view anchor, std::string_view words, std::string_view kind,
                 std::string_view more) {
    std::string svg = "<text";
    if (!kind.empty()) svg.append(" class=\"").append(kind).append("\"");
    svg += joined({" x=\"", coordinate(x), "\" y=\"", coordinate(y), "\" text-anchor=\"", anchor, "\""});
    if (!more.empty()) svg.append(" ").append(more);
    svg.append(">").append(escaped(words)).append("</text>\n");
    return svg;
}

std::string start(double width, double height, std::string_view title) {
    return joined({"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ", coordinate(width), " ", coordinate(height),
                   "\" role=\"img\" font-family=\"sans-serif\" font-size=\"12\" fill=\"", black, "\">\n<title>",
                   escaped(title), "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"", white, "\"/>\n"});
}

std::string footer(double x, double y, std::string_view case_reference, std::string_view made) {
    const std::string_view shown = case_reference.empty() ? std::string_view("none given") : case_reference;
    return joined({"<text class=\"footer\" x=\"", coordinate(x), "\" y=\"", coordinate(y),
                   "\" text-anchor=\"middle\" font-size=\"11\">Case <tspan class=\"case-reference\">", escaped(shown),
                   "</tspan> · ", escaped(made), " · ", escaped(program_and_version), "</text>\n"});
}

}  // namespace korvanex::uncertainty::drawing
