/*
 * Chooses round ticks for an axis, writes their labels, and builds an SVG picture as one growing
 * string. Scale turns values into positions, round_ticks gives the values and the step that
 * tick_label needs, and Picture writes the elements. An element is opened, given its attributes
 * and then closed, in that order, because each call only appends to the same text. Pieces holds
 * views and not copies, so it is meant to be used within the call it is passed to.
 */
#include "uncertainty/reports/figure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "interfaces/program.h"
#include "numbers/display.h"

namespace korvanex::uncertainty::drawing {

namespace {

// The power of ten at or below x > 0, and ten to a power, step by step: the
// page's module then needs no logarithm, and a power of ten is the decimal
// itself (1E-3 is 1/1000).
int decade_of(double x) {
    // x must be finite and above 0, since 0 times ten never reaches 1 and the second loop would
    // not end. 250 gives 2, and .02 gives -2.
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

// A span of 1 stands in where the bounds do not differ, so that at() never divides by 0. `from`
// may be greater than `to`, which turns the axis round, as a vertical axis needs.
Scale::Scale(double low, double high, double from, double to)
    : low_(low), span_(high > low ? high - low : 1), from_(from), to_(to) {}

Ticks round_ticks(double low, double high, int most) {
    // Bounds that are equal, reversed or not finite get a single tick, which also keeps decade_of
    // from a value it cannot finish on.
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {{low}, 1};
    const double rough = (high - low) / std::max(most - 1, 1);
    const int power = decade_of(rough);
    // A step of `multiple` times ten to `power`, the power kept apart so that
    // a tick below 1 is a whole number divided by a power of ten, the decimal
    // itself: -3/10, not -3 × 0.1.
    const auto times_power = [power](double whole) {
        return power >= 0 ? whole * ten_to(power) : whole / ten_to(-power);
    };
    // The first candidate that leaves at most `most` ticks wins. From 41 to 53 with 7 ticks, the
    // rough step is 2: a step of 1 makes 12 gaps, too many, and 2 makes 6, which fits. The ticks
    // are then 42, 44 and so on to 52.
    double multiple = 1;
    for (const double candidate : {1.0, 2.0, 5.0, 10.0}) {
        multiple = candidate;
        if ((high - low) / times_power(multiple) <= most - 1 + 1e-9) break;
    }
    Ticks ticks;
    ticks.step = times_power(multiple);
    // The small allowance keeps a tick that falls on a bound: .3 / .1 comes out just under 3 in
    // doubles, and floor alone would lose the tick at .3. The test in the loop then drops a value
    // that lies outside after all.
    const auto first = static_cast<long long>(std::ceil(low / ticks.step - 1e-9));
    const auto last = static_cast<long long>(std::floor(high / ticks.step + 1e-9));
    for (long long k = first; k <= last; ++k) {
        const double value = times_power(static_cast<double>(k) * multiple);
        if (value >= low && value <= high) ticks.values.push_back(value);
    }
    return ticks;
}

std::string tick_label(double value, double step) {
    // The nudge upwards keeps a step that rounding left just short of a power of ten from counting
    // as the decade below.
    const int step_power = decade_of(step * (1 + 1e-9));
    // Very small or very large values with an exponent, as a Real shows
    // them: "5.5E-15", not sixteen decimals.
    if (value != 0 && (step_power < -4 || std::abs(value) >= 1e7)) {
        // Zero is kept out of this branch because it has no decade. For 5.5E-15 with a step of
        // 5E-16, the powers are -15 and -16, so one decimal is written.
        const int value_power = decade_of(std::abs(value) * (1 + 1e-9));
        const int exponent = std::abs(value_power);
        std::string label = fixed_decimal(value / ten_to(value_power), std::max(0, value_power - step_power));
        label.append(value_power < 0 ? "E-" : "E+").append(exponent < 10 ? "0" : "").append(plain_decimal(exponent, 3));
        return label;
    }
    std::string label = fixed_decimal(value == 0 ? 0.0 : value, std::max(0, -step_power));
    // Written as the program writes numbers: "47", ".5", "-.5", "0".
    if (label.find('.') != std::string::npos) {
        // Zeros are cut only behind a decimal point: "45.0" becomes "45", while "100" keeps its
        // zeros.
        label.erase(label.find_last_not_of('0') + 1);
        if (label.ends_with('.')) label.pop_back();
    }
    if (label.starts_with("0.")) label.erase(0, 1);
    if (label.starts_with("-0.")) label.erase(1, 1);
    // A small negative value rounded to no decimals can leave "-0", which is shown as plain zero.
    if (label.empty() || label == "-" || label == "-0") return std::string(1, '0');
    return label;
}

std::string coordinate(double value) { return fixed_decimal(value, 2); }

bool Pieces::empty() const {
    const auto blank = [](std::string_view piece) { return piece.empty(); };
    return one_.empty() && std::all_of(many_.begin(), many_.end(), blank);
}

void Pieces::append_to(std::string& out) const {
    out += one_;
    for (const std::string_view piece : many_) out += piece;
}

void Pieces::append_escaped_to(std::string& out) const {
    const auto escape = [&out](std::string_view words) {
        for (const char c : words) {
            if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '&') out += "&amp;";
            else if (c == '"') out += "&quot;";
            else out += c;
        }
    };
    escape(one_);
    for (const std::string_view piece : many_) escape(piece);
}

Picture::Picture(double width, double height, std::string_view title) {
    svg_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    // The namespace is spelled out because the member function of the same name hides the free one
    // here.
    svg_ += drawing::coordinate(width);
    svg_ += ' ';
    svg_ += drawing::coordinate(height);
    svg_ += "\" role=\"img\" font-family=\"sans-serif\" font-size=\"12\"";
    // Set on the root, so that text without a fill of its own inherits it.
    attribute("fill", black);
    svg_ += ">\n<title>";
    Pieces(title).append_escaped_to(svg_);
    svg_ += "</title>\n<rect width=\"100%\" height=\"100%\"";
    attribute("fill", white).close();
}

Picture& Picture::open(std::string_view element, const Pieces& kind) {
    svg_ += '<';
    svg_ += element;
    if (!kind.empty()) attribute("class", kind);
    return *this;
}

// The value goes in as it stands, without entities, so it must hold no quote or markup of its own;
// words for people belong in text(), which escapes them.
Picture& Picture::attribute(std::string_view name, const Pieces& value) {
    svg_ += ' ';
    svg_ += name;
    svg_ += "=\"";
    value.append_to(svg_);
    svg_ += '"';
    return *this;
}

Picture& Picture::coordinate(std::string_view name, double value) {
    return attribute(name, drawing::coordinate(value));
}

void Picture::line(double x1, double y1, double x2, double y2, double width, std::string_view dash,
                   const Pieces& kind) {
    open("line", kind).coordinate("x1", x1).coordinate("y1", y1).coordinate("x2", x2).coordinate("y2", y2);
    attribute("stroke", black).coordinate("stroke-width", width);
    if (!dash.empty()) attribute("stroke-dasharray", dash);
    close();
}

// Leaves the tag unfinished, so that the caller can add attributes before it writes the closing
// bracket and the words.
void Picture::open_text(double x, double y, std::string_view anchor, const Pieces& kind) {
    open("text", kind).coordinate("x", x).coordinate("y", y).attribute("text-anchor", anchor);
}

void Picture::text(double x, double y, std::string_view anchor, const Pieces& words, const Pieces& kind,
                   const Pieces& more) {
    open_text(x, y, anchor, kind);
    if (!more.empty()) {
        svg_ += ' ';
        more.append_to(svg_);
    }
    svg_ += '>';
    words.append_escaped_to(svg_);
    svg_ += "</text>\n";
}

void Picture::footer(double x, double y, std::string_view case_reference, const Pieces& made) {
    open_text(x, y, "middle", "footer");
    svg_ += " font-size=\"11\">Case <tspan class=\"case-reference\">";
    Pieces(case_reference.empty() ? std::string_view("none given") : case_reference).append_escaped_to(svg_);
    svg_ += "</tspan> · ";
    made.append_escaped_to(svg_);
    svg_ += " · ";
    Pieces(program_and_version).append_escaped_to(svg_);
    svg_ += "</text>\n";
}

// Callable only on a picture being given up, since the text is moved out and not copied.
std::string Picture::finished() && {
    svg_ += "</svg>\n";
    return std::move(svg_);
}

}  // namespace korvanex::uncertainty::drawing
